#include "agent/firewall/event_trace.h"

#include <fmt/printf.h>

#include "agent/core/debug_text.h"
#include "common/trace.h"
#include "platform/address.h"
#include "protocol/fw_rule.h"
#include "protocol/ip.h"

namespace quorvane::agent {
namespace {

constexpr uint8_t kShowFrames = 1;
constexpr uint8_t kShowHalfOpen = 2;

constexpr uint8_t kFirstEitherAddress = 0x80;  // of the common flags
constexpr uint8_t kAnyCondition = 0xFF;

constexpr uint8_t kIcmp = 1;
constexpr uint8_t kUdp = 2;
constexpr uint8_t kTcp = 4;

constexpr uint8_t kWholeNetwork = 2;
constexpr uint8_t kEitherEnd = 4;
constexpr uint8_t kAllExcept = 8;

constexpr const char* kHelp[] = {
    kDebugFilterHelpHeading,
    "-f1:<0xFF>.<0xCF>.<0xPF>.<0xSF>.<0xDF>[/<Src-IP>][/<Dst-IP>]",
    " FF (Function Flags)  : 1=Firewall | 2=SYN_Flooding_Defence",
    " CF (Common Flags)    : 0x0 - No filtering, otherwise:",
    "       from 0x01 upto 0x7f - filtering (PF &  SF & DF  )",
    "       from 0x80 upto 0xfe - filtering (PF & (SF | DF) )",
    "       0xff                - filtering (PF |  SF | DF  )",
    " PF (Protocol Flags)  : 0 - Any, 1=ICMP | 2=UDP | 4=TCP",
    " SF (SourceIP Flags)  : 0 - No SourceIP filtering,  otherwise:",
    "         2=any address of the same network as <Src-IP>",
    "       | 4=compare the <Src-IP> with both SrcAdr and DstAdr",
    "       | 8=any address except the <Src-IP>",
    " DF (DestinationIP Flags): similar to <SourceIP Flags> ",
};

bool TakeAddress(std::string_view& text, uint32_t& address) {
    const auto octets = TakeDottedBytes<4>(text, '/', 10);
    if (octets) address = std::apply(Ipv4, *octets);
    return octets.has_value();
}

bool Matches(const FwDebugFilter::Address& wanted, uint32_t own_end, uint32_t other_end) {
    if (wanted.flags == 0) return true;
    const IpNetwork network{wanted.address, wanted.flags & kWholeNetwork ? ClassMask(wanted.address) : UINT32_MAX};
    const bool found = network.Contains(own_end) || ((wanted.flags & kEitherEnd) && network.Contains(other_end));
    return wanted.flags & kAllExcept ? !found : found;
}

bool MatchesProtocol(uint8_t wanted, uint16_t protocol) {
    return wanted == 0 || (protocol == kProtocolIcmp && (wanted & kIcmp)) ||
           (protocol == kProtocolUdp && (wanted & kUdp)) || (protocol == kProtocolTcp && (wanted & kTcp));
}

bool Passes(const FwDebugFilter& filter, const FwEventRecord& record) {
    if (filter.common == 0) return true;
    const FrameInfo& frame = record.frame;
    const bool source = Matches(filter.source, frame.source, frame.destination);
    const bool destination = Matches(filter.destination, frame.destination, frame.source);
    const bool addresses = filter.common < kFirstEitherAddress ? source && destination : source || destination;
    if (!record.IsFrame()) return addresses;
    const bool protocol = MatchesProtocol(filter.protocols, frame.protocol);
    return filter.common == kAnyCondition ? addresses || protocol : addresses && protocol;
}

std::string ProtocolText(const FwEventRecord& record) {
    switch (record.frame.protocol) {
        case kProtocolIcmp: return fmt::sprintf("ICMP(%02d:%02d)", record.type, record.icmp_code);
        case kProtocolTcp: return fmt::sprintf("TCP:%02x", record.frame.tcp_flags);
        case kProtocolUdp: return " UDP";
        default: return std::to_string(record.frame.protocol);
    }
}

std::string FrameLine(const FwEventRecord& record) {
    const FrameInfo& frame = record.frame;
    const std::string source = hostadtoa(frame.source);
    const std::string destination = hostadtoa(frame.destination);
    const std::string ends =
        frame.protocol == kProtocolIcmp
            ? fmt::sprintf(" %s  to %s ", source, destination)
            : fmt::sprintf(" %s(%d to %s(%d ", source, frame.source_port, destination, frame.destination_port);
    return fmt::sprintf("%2x %4d %s%s%s", frame.tag, frame.total_length, ProtocolText(record), ends,
                        record.action & kActionPass ? "Pass." : "Drop.");
}

std::string HalfOpenLine(const FwEventRecord& record) {
    const FrameInfo& frame = record.frame;
    const auto line = [&](const char* format) {
        return fmt::sprintf(format, frame.tag, fmt::sprintf("%s(%05d", PaddedAddress(frame.source), frame.source_port),
                            fmt::sprintf("%s(%05d", PaddedAddress(frame.destination), frame.destination_port));
    };
    switch (record.reason) {
        case kHalfOpenSyn: return line("%2x SYN-Request %s to %s");
        case kHalfOpenSynAck: return line("%2x SYN-Acknowl %s to %s");
        case kHalfOpenEstablished: return line("%2x TCP-Session %s to %s");
        case kHalfOpenReset: return line("%2x SYN ! RESET %s -- %s");
        default: return "Unrecognized message";
    }
}

}  // namespace

bool FwDebugFilter::Parse(std::string_view text) {
    const auto flags = TakeFilterFlags<5>(text);
    if (!flags || flags->front() > (kShowFrames | kShowHalfOpen)) return false;
    std::tie(functions, common, protocols, source.flags, destination.flags) = std::tuple_cat(*flags);
    if (source.flags != 0 && !TakeAddress(text, source.address)) return false;
    if (destination.flags != 0 && !TakeAddress(text, destination.address)) return false;
    // A second address is the destination's, whichever flags are set.
    return (source.flags | destination.flags) == 0 || !text.starts_with('/') || TakeAddress(text, destination.address);
}

std::optional<std::string> FwDebugFilter::Line(const FwEventRecord& record) const {
    if (!Passes(*this, record)) return std::nullopt;
    if (record.IsFrame() && (functions & kShowFrames)) return FrameLine(record);
    if (record.IsHalfOpenReport() && (functions & kShowHalfOpen)) return HalfOpenLine(record);
    return std::nullopt;
}

void EventTrace::SetFwDebugFilter(std::string_view text) {
    const std::lock_guard lock(mutex_);
    if (!filter_.Parse(text)) {
        for (const char* line : kHelp) ShowLine(line);
    }
    ShowLine("Settings now are: Flags=%x.%x.%x.%x.%x Src=%s Dst=%s", filter_.functions, filter_.common,
             filter_.protocols, filter_.source.flags, filter_.destination.flags, hostadtoa(filter_.source.address),
             hostadtoa(filter_.destination.address));
}

void EventTrace::TraceFwEvent(const FwEventRecord& record) const {
    if (!IsDebugged(Facility::Firewall)) return;
    const std::lock_guard lock(mutex_);
    if (const std::optional<std::string> line = filter_.Line(record)) PrintDebug(Facility::Firewall, *line);
}

}  // namespace quorvane::agent
