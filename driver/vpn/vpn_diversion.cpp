#include "driver/vpn/vpn_diversion.h"

namespace quorvane::driver {

Verdict VpnDiversion::Inbound(Frame& frame) {
    if (link_template_.empty() && CanTeachLinkHeader(frame)) link_template_ = ToBytes(frame.LinkHeaderBytes());
    return Verdict::Pass;
}

// The template is learnt once, so it must be one under which the kernel takes a datagram for its own: addressed to
// this card, and not in an 802.3 wrapping.
bool VpnDiversion::CanTeachLinkHeader(const Frame& frame) const {
    return frame.info.protocol == kProtocolUdp && frame.info.destination_port == state_.agent_udp_port &&
           Get(frame.Whole(), LinkDestination(frame.medium)) == state_.host.hardware &&
           (frame.medium == Medium::TokenRing || frame.info.link_header_length == ethernet::kSize);
}

Verdict VpnDiversion::Outbound(Frame& frame) {
    if (!frame.encryption) return Verdict::Pass;
    const ByteView datagram = frame.Datagram();
    // One that never fits the agent's buffer would block the queue for good.
    Diverted* entry = datagram.size() <= kMaxVpnDatagram ? diverted_.PoolTake() : nullptr;
    if (entry == nullptr) return Verdict::Drop;
    entry->descriptor = {*frame.encryption, frame.info.source_port, frame.info.destination_port};
    entry->datagram.assign(datagram.begin(), datagram.end());
    return Verdict::TakenOver;
}

IoctlResult VpnDiversion::VpnIoctl(IoctlRequest& request) {
    static constexpr IoctlRoute<VpnDiversion> kRoutes[] = {
        {kIoctlVpnExchangeFrames, 0, 0, &VpnDiversion::ExchangeFrames},
    };
    return RouteIoctl(*this, kRoutes, request);
}

bool VpnDiversion::ExchangeFrames(IoctlRequest& request) {
    Inject(request.input);
    for (; !diverted_.Empty(); diverted_.DropOldest()) {
        const auto& [descriptor, datagram] = diverted_.Oldest();
        if (request.output.Size() + kVpnDescriptorSize + datagram.size() > request.output_length) break;
        EncodeDivertedDatagram(request.output, {descriptor, datagram});
    }
    return true;
}

void VpnDiversion::Inject(ByteReader& records) {
    if (link_template_.empty()) return;
    Set(link_template_, LinkDestination(state_.medium), state_.host.hardware);
    while (const std::optional<ByteView> datagram = DecodeVpnFrameRecord(records)) {
        if (datagram->size() > kMaxVpnDatagram) continue;
        backlog_.Add({Direction::Deciphered, Facility::Vpn}, link_template_, *datagram);
    }
}

}  // namespace quorvane::driver
