#include "driver/nat/nat.h"

namespace quorvane::driver {

IoctlResult Nat::NatIoctl(IoctlRequest& request) {
    static constexpr IoctlRoute<Nat> kRoutes[] = {
        {kIoctlNatSetAgentPorts, NatAgentPorts::kSize, 0, &Nat::SetAgentPorts},
        {kIoctlNatSetCounters, NatCounters::kSize, 0, &Nat::SetCounters},
        {kIoctlNatGetCounters, 0, NatCounters::kSize, &Nat::GetCounters},
        {kIoctlNatReadEvents, NatEventBuffer::kSize, NatEventBuffer::kSize, &Nat::ReadEvents},
        {kIoctlNatLoadTable, NatTableImage::kSize, 0, &Nat::LoadTable},
        {kIoctlNatSetIpsecValue, sizeof(uint32_t), 0, &Nat::SetIpsecValue},
        {kIoctlNatSetDialupAddress, 0, 0, &Nat::SetDialupAddress},
    };
    return RouteIoctl(*this, kRoutes, request);
}

bool Nat::SetAgentPorts(IoctlRequest& request) {
    return Store(DecodeNatAgentPorts(request.input), agent_ports_);
}

bool Nat::SetCounters(IoctlRequest& request) {
    return Store(DecodeNatCounters(request.input), log_.counters);
}

bool Nat::GetCounters(IoctlRequest& request) {
    EncodeNatCounters(request.output, log_.counters);
    return true;
}

bool Nat::ReadEvents(IoctlRequest& request) {
    const size_t wanted = request.input.U32();
    if (wanted == 0 || wanted > NatEventBuffer::kMaxRecords) return false;
    log_.events.QueueTake(wanted, event_buffer_.records);
    event_buffer_.leases = log_.counters.leases_in_use;
    event_buffer_.address_pairs = static_cast<uint32_t>(port_map_.PairCount());
    event_buffer_.port_entries = static_cast<uint32_t>(port_map_.PortCount());
    event_buffer_.sequence_deltas = static_cast<uint32_t>(ftp_.ConnectionCount());
    event_buffer_.held_fragments = static_cast<uint32_t>(held_.Count());
    EncodeNatEventBuffer(request.output, event_buffer_);
    return true;
}

// Conversations behind single addresses outlast a load.
bool Nat::LoadTable(IoctlRequest& request) {
    const std::optional<NatTableImage> image = DecodeNatTableImage(request.input);
    if (!image) return false;
    settings_ = image->settings;
    single_ranges_ = image->single_ranges;
    networks_.Load(*image);
    Store(networks_.StaticLocalFor(state_.nat_ipsec_address), state_.firewall_ipsec_address);
    return true;
}

bool Nat::SetIpsecValue(IoctlRequest& request) {
    uint32_t& address = state_.nat_ipsec_address;
    if (!Store(DecodeLoneAddress(request.input), address)) return false;
    state_.firewall_ipsec_address = networks_.StaticLocalFor(address).value_or(address);
    return true;
}

bool Nat::SetDialupAddress(IoctlRequest& request) {
    if (request.input.Remaining() >= sizeof dialup_address_) dialup_address_ = request.input.U32();
    return true;
}

}  // namespace quorvane::driver
