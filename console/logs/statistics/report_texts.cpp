#include "console/logs/statistics/report_texts.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/agentlink/connection_text.h"
#include "console/shell/code_names.h"
#include "console/shell/db_request.h"
#include "platform/address.h"
#include "protocol/ip.h"

namespace quorvane::console {
namespace {

std::string DayText(const DateTime& time) {
    return fmt::format("{:02}/{:02}/{:04}", time.day, time.month, time.year);
}

std::string MinuteText(const DateTime& time) {
    return fmt::format("{:02}:{:02}", time.hour, time.minute);
}

std::string MomentText(const DateTime& time) {
    return MinuteText(time) + "  " + DayText(time);
}

}  // namespace

std::string FormatHostText(const NameTables& names, uint32_t address) {
    const std::string dotted = hostadtoa(address);
    const std::string name = names.LookupNetName(address).value_or(dotted);
    return name == dotted ? dotted : fmt::format("{} ({})", name, dotted);
}

std::string FormatServiceText(uint16_t source_port, uint16_t destination_port, uint16_t protocol) {
    const std::string_view protocol_name = GetProtocolName(protocol);
    if (protocol != kProtocolTcp && protocol != kProtocolUdp) return std::string(protocol_name);
    const auto [lower, higher] = std::minmax(source_port, destination_port);
    const uint16_t port = lower != 0 ? lower : higher;
    return FindServiceName(port).value_or(fmt::format("{}:{}", protocol_name, port));
}

ReportRow RowTexts(const NameTables& names, const HostSession& session) {
    return {DayText(session.begin),
            FormatHostText(names, session.host),
            std::to_string(session.sent),
            std::to_string(session.received),
            MinuteText(session.begin),
            MinuteText(session.end),
            ElapsedText(session.active_seconds),
            session.agent};
}

ReportRow RowTexts(const NameTables& names, const ConnectionDetail& detail) {
    return {FormatHostText(names, detail.source),
            FormatHostText(names, detail.destination),
            FormatServiceText(detail.source_port, detail.destination_port, detail.protocol),
            std::to_string(detail.sent),
            std::to_string(detail.received),
            MomentText(detail.established),
            MomentText(detail.last_seen),
            detail.agent};
}

}  // namespace quorvane::console
