#include "console/agentlink/connection_text.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/shell/code_names.h"
#include "console/shell/db_request.h"
#include "protocol/ip.h"

namespace quorvane::console {
namespace {

constexpr size_t kLongestCell = 250;

// The port that several sessions have shared. Where that does not decide, the lower one.
uint16_t ServicePort(const ConnectionEnds& ends) {
    const bool a = ends.port_a_shared != 0 && ends.port_a != 0;
    const bool b = ends.port_b_shared != 0 && ends.port_b != 0;
    if (a == b) return std::min(ends.port_a, ends.port_b);
    return a ? ends.port_a : ends.port_b;
}

}  // namespace

bool IsShown(const ConnectionEnds& ends, const ConsoleSettings& settings) {
    if (ends.protocol == kProtocolIcmp) return settings.show_icmp;
    if (ends.protocol != kProtocolUdp) return true;
    const uint16_t port = ServicePort(ends);
    return (port != kDnsPort || settings.show_dns) && (port != kNbNamePort || settings.show_nbname);
}

std::string ServiceText(const ConnectionEnds& ends) {
    const std::string_view protocol = GetProtocolName(ends.protocol);
    const uint16_t port = ServicePort(ends);
    if (ends.protocol == kProtocolIcmp || port == 0) return std::string(protocol);
    return FindServiceName(port, ends.protocol).value_or(fmt::format("{}:{}", protocol, port));
}

std::string ServicesText(const CConnectedHost& host, const ConsoleSettings& settings) {
    std::string text;
    for (const ConnectionEntry& entry : host.connections) {
        if (text.size() >= kLongestCell) return text + "...";
        if (IsShown(entry.record.ends, settings)) text += ServiceText(entry.record.ends) + ' ';
    }
    return text;
}

std::string ElapsedText(uint32_t seconds) {
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string PercentText(double percent) {
    return fmt::format("{:.1f} %", percent);
}

}  // namespace quorvane::console
