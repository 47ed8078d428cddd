#include "console/logs/ui/command_presets.h"

#include "console/logs/record_kinds.h"

namespace quorvane::console {
namespace {

constexpr size_t kMaxServiceText = 19;

CommandPreset SourceOnly(const AlertRecord& traffic, const NameTables& names) {
    return {.source = traffic.source,
            .source_name = names.LookupNetName(traffic.source).value_or(""),
            .source_port = traffic.source_port};
}

CommandPreset BothEnds(const AlertRecord& traffic, const std::string& service, const NameTables& names) {
    CommandPreset preset = SourceOnly(traffic, names);
    preset.destination = traffic.destination;
    preset.destination_name = names.LookupNetName(traffic.destination).value_or("");
    preset.protocol = traffic.protocol;
    preset.destination_port = traffic.destination_port;
    preset.service = service.substr(0, kMaxServiceText);
    return preset;
}

}  // namespace

std::optional<CommandPreset> PresetFor(const AlertRecord& alert, const std::string& service, const NameTables& names) {
    return IsAboutFrame(alert.id) ? BothEnds(alert, service, names) : SourceOnly(alert, names);
}

std::optional<CommandPreset> PresetFor(const LogRecord& log, const std::string& service, const NameTables& names) {
    if (log.id == LogId::AlertSent) return PresetFor(AsAlert(log), service, names);
    if (SubjectOf(log.id) == LogKind::Subject::Session) return BothEnds(AsAlert(log), service, names);
    if (IsAnyOf(log.id, {LogId::TooManyInvalidPasswords, LogId::TooManyShortSessions, LogId::TrafficTooHigh}))
        return SourceOnly(AsAlert(log), names);
    return std::nullopt;
}

}  // namespace quorvane::console
