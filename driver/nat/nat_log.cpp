#include "driver/nat/nat_log.h"

#include "protocol/ip.h"

namespace quorvane::driver {
namespace {

uint16_t ProtocolCode(NatEventType type, uint16_t protocol) {
    if (type == NatEventType::OutboundIcmpError || type == NatEventType::InboundIcmpError) return kNatCodeIcmpError;
    switch (protocol) {
        case kProtocolIcmp: return kNatCodeIcmp;
        case kProtocolUdp: return kNatCodeUdp;
        case kProtocolTcp: return kNatCodeTcp;
        default: return protocol;
    }
}

}  // namespace

void NatLog::Report(NatEventType type, NatKind kind, const FrameInfo& info, Endpoint first, Endpoint second) {
    events.QueueAppend({.first_address = first.address,
                        .first_port = first.port,
                        .second_address = second.address,
                        .second_port = second.port,
                        .total_length = info.total_length,
                        .protocol_code = ProtocolCode(type, info.protocol),
                        .type = type,
                        .kind = kind,
                        .tag = info.tag});
}

}  // namespace quorvane::driver
