#include "console/logs/record_kinds.h"

#include "console/shell/code_names.h"

namespace quorvane::console {
namespace {

using enum LogId;
using enum LogKind::Subject;

constexpr RecordIcon kNoIcon = RecordIcon::None;
constexpr RecordIcon kLog = RecordIcon::Log;
constexpr RecordIcon kManager = RecordIcon::Manager;
constexpr LogId kUnnamedKind{34};

constexpr LogKind kLogKinds[] = {
    {None, kNoIcon, Nothing, false, ""},
    {AgentStarted, kLog, Nothing, false, "Agent has started"},
    {AgentStopped, kLog, Nothing, false, "Agent has stopped"},
    {ConfigReadError, kLog, Nothing, false, "Failed to read configuration file"},
    {ConfigSaveError, kLog, Nothing, false, "Failed to save configuration"},
    {ManagerLogIn, kManager, Nothing, true, "Manager has logged in"},
    {AlertSent, RecordIcon::Alert, Session, false, ""},
    {FwStrategyLoaded, kManager, Nothing, true, R"(New firewall strategy "%s" has been installed)"},
    {FwStrategyLoadFailed, kLog, Nothing, true, R"(Failed to save firewall strategy "%s")"},
    {TempRuleLoaded, kManager, Rule, false, "Temporary rule has been installed"},
    {TempRuleLoadFailed, kLog, Rule, false, "Failed to install temporary rule"},
    {PropertyViolation, kLog, Nothing, false, ""},
    {FilterViolation, kNoIcon, Nothing, false, ""},
    {FrameByAction, kLog, Session, false, "Notification indicated in rule."},
    {FwCountersCleared, kManager, Nothing, true, "Manager has cleared the counters"},
    {SessionStarted, kLog, Session, false, "Session started"},
    {SessionClosed, kLog, Session, false, "Session closed"},
    {SessionReplaced, kLog, Session, false, "Session replaced by a new one"},
    {DisablingRuleCreated, kLog, Session, false, "Disabling rule has been created"},
    {DisablingRuleRemoved, kLog, Session, false, "Disabling rule has been removed"},
    {TooManyInvalidPasswords, kLog, Host, false, "Invalid passwords threshold exceeded"},
    {TooManyShortSessions, kLog, Host, false, "Short TCP sessions threshold exceeded"},
    {TrafficTooHigh, kLog, Host, false, "Data transfer limitations have been exceeded"},
    {InvalidPassword, kLog, Session, false, "Invalid password"},
    {ShortSession, kLog, Session, false, "Short TCP session"},
    {LogCleared, kManager, Nothing, true, "Logfile has been cleared"},
    {ManagerLogOut, kManager, Nothing, true, "Manager has logged out"},
    {FwStrategyActivated, kLog, Nothing, false, R"(Firewall strategy "%s" has been activated.)"},
    {FwStrategyActivationFailed, kLog, Nothing, false, R"(Error activating firewall strategy "%s".)"},
    {FwResumed, kManager, Nothing, true, "Agent operations have been resumed."},
    {FwSuspended, kManager, Nothing, true, "Agent operations have been suspended."},
    {NewCryptionKey, kManager, Nothing, true, "Encryption key has been changed"},
    {kUnnamedKind, kNoIcon, Nothing, false, ""},
    {TempRuleExpired, kManager, Rule, false, "Temporary rule has been removed."},
    {SessionMonitorFailed, kNoIcon, Nothing, false, ""},
    {NatStrategyActivated, kLog, Nothing, false, R"(NAT strategy "%s" has been activated.)"},
    {NatStrategyActivationFailed, kLog, Nothing, true, R"(Error reading NAT strartegy file "%s".)"},
    {NatCountersCleared, kManager, Nothing, true, "NAT counters have been reset."},
    {NatStrategyLoaded, kManager, Nothing, true, R"(NAT strartegy "%s" has been loaded.)"},
    {NatStrategyLoadFailed, kLog, Nothing, true, R"(Error saving NAT strategy "%s".)"},
    {NatMapping, kLog, Host, false, "New assignment failed."},
    {SynAttack, kNoIcon, Nothing, false, ""},
    {UserRuleActivated, kLog, Host, false, "User %s has been authenticated."},
    {UserRuleDisabled, kNoIcon, Nothing, false, ""},
    {UserInvited, kNoIcon, Nothing, false, ""},
    {UserLoggedOff, kManager, Host, false, "User %s has logged off."},
};

std::string WithName(std::string_view format, const std::string& name) {
    constexpr std::string_view kPlace = "%s";
    std::string text(format);
    if (const size_t at = text.find(kPlace); at != std::string::npos) text.replace(at, kPlace.size(), name);
    return text;
}

}  // namespace

bool IsAboutFrame(AlertId id) {
    return id >= AlertId::RuleNotification && id <= AlertId::OutsideTimeFrame;
}

bool HasConnection(AlertId id) {
    return IsAboutFrame(id) || IsAnyOf(id, {AlertId::SynAttack, AlertId::UserAuthenticated});
}

bool IsAboutLimit(AlertId id) {
    return id >= AlertId::TooManyInvalidPasswords && id <= AlertId::TrafficLimitExceeded;
}

std::string AlertCause(AlertId id, const std::string& user) {
    return WithName(GetAlertCauseText(id), user);
}

const LogKind* FindLogKind(LogId id) {
    const auto found = std::ranges::find(kLogKinds, id, &LogKind::id);
    return found == std::end(kLogKinds) ? nullptr : found;
}

LogKind::Subject SubjectOf(LogId id) {
    const LogKind* kind = FindLogKind(id);
    return kind ? kind->subject : Nothing;
}

bool NamesManager(LogId id) {
    const LogKind* kind = FindLogKind(id);
    return kind && kind->names_manager;
}

AlertRecord AsAlert(const LogRecord& log) {
    return {.source = log.source,
            .destination = log.destination,
            .protocol = log.protocol,
            .action = log.action,
            .id = log.id == AlertSent ? LoggedAlert(log) : AlertId::None,
            .source_port = log.source_port,
            .destination_port = log.destination_port,
            .filter_name = log.name,
            .time = log.time};
}

std::string LogContent(const LogRecord& log) {
    if (log.id == AlertSent) return AlertCause(LoggedAlert(log), log.name);
    const LogKind* kind = FindLogKind(log.id);
    return kind ? WithName(kind->text, log.name) : "";
}

bool Accept(const AlertRecord& alert) {
    return alert.id >= AlertId::RuleNotification && alert.id <= AlertId::IncompatibleCryptoProvider;
}

bool Accept(const LogRecord& log) {
    return FindLogKind(log.id) != nullptr;
}

}  // namespace quorvane::console
