#include "agent/nat/nat_trace.h"

#include "agent/core/debug_text.h"
#include "protocol/ip.h"

namespace quorvane::agent {
namespace {

std::string KindText(NatKind kind) {
    switch (kind) {
        case NatKind::None: return "   ";
        case NatKind::Static: return "Stt";
        case NatKind::Dynamic: return "Dyn";
        case NatKind::SingleAddress: return "One";
    }
    return fmt::sprintf("_?_(%d)", static_cast<int>(kind));
}

std::string QuotedProtocolText(uint16_t protocol) {
    switch (protocol) {
        case kProtocolIcmp: return "ICMP/ICMP(Data)";
        case kProtocolTcp: return "ICMP/TCP(Data)";
        case kProtocolUdp: return "ICMP/UDP(Data)";
        default: return fmt::sprintf("ICMP/%d", protocol);
    }
}

std::string ProtocolText(const NatEventRecord& record) {
    switch (record.protocol_code) {
        case 0: return "    ";
        case kNatCodeIcmp: return "ICMP";
        case kNatCodeUdp: return " UDP";
        case kNatCodeTcp: return " TCP";
        case kNatCodeIcmpError: return QuotedProtocolText(record.first_port);
        default: return fmt::sprintf("%4d", record.protocol_code);
    }
}

std::string EventText(const NatEventRecord& record) {
    using enum NatEventType;
    const std::string first = PaddedAddress(record.first_address);
    const std::string second = PaddedAddress(record.second_address);
    switch (record.type) {
        case SourceTranslated:
            return fmt::sprintf("Src %s(%05d > %s(%d", first, record.first_port, second, record.second_port);
        case DestinationTranslated:
            return fmt::sprintf("Dst %s(%05d > %s(%d", first, record.first_port, second, record.second_port);
        case OutboundIcmpError: return fmt::sprintf("dst: %s-%s", first, second);
        case InboundIcmpError: return fmt::sprintf("src: %s-%s", first, second);
        case FragmentHeld: return fmt::sprintf("QUEUEd %s -> %s", first, second);
        case FragmentReleased: return fmt::sprintf("Pushed out %s -> %s", first, second);
        case NoLease: return fmt::sprintf("Source %s mapping failed", first);
        case LeaseTakenOver: return fmt::sprintf("IP %s replaced by %s", first, second);
        case FtpPortRewritten: return "\"PORT\" FTP-command has been recognized";
        case FtpPassiveRewritten: return "\"227\" FTP-command has been recognized";
    }
    return " Unrecognized Message";
}

}  // namespace

std::string NatEventLine(const NatEventRecord& record) {
    return fmt::sprintf("%2x %4s %4d %s %s", record.tag, KindText(record.kind), record.total_length,
                        ProtocolText(record), EventText(record));
}

}  // namespace quorvane::agent
