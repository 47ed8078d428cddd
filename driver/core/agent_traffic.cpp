#include "driver/core/agent_traffic.h"

#include "platform/address.h"

namespace quorvane::driver {
namespace {

bool IsAgentTraffic(const DriverState& state, const FrameInfo& info) {
    const bool outbound = info.direction == Direction::Outbound;
    const Endpoint here =
        outbound ? Endpoint{info.source, info.source_port} : Endpoint{info.destination, info.destination_port};
    if (info.PortsValid()) {
        const uint16_t agent_port = info.protocol == kProtocolTcp ? state.agent_tcp_port : state.agent_udp_port;
        return here.port == agent_port && state.host.Owns(here.address);
    }
    if (info.protocol != kProtocolIpsec) return false;
    // A frame that is already marked has just been translated.
    if (outbound || info.IsAgentTraffic()) {
        if (state.host.Owns(here.address)) return true;
    }
    return !outbound && here.address != kAnyAddress &&
           (here.address == state.firewall_ipsec_address || here.address == state.nat_ipsec_address);
}

}  // namespace

void MarkAgentTraffic(const DriverState& state, FrameInfo& info) {
    info.flags = IsAgentTraffic(state, info) ? info.flags | kFrameAgentTraffic : info.flags & ~kFrameAgentTraffic;
}

}  // namespace quorvane::driver
