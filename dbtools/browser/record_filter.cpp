#include "dbtools/browser/record_filter.h"

#include <algorithm>
#include <climits>
#include <span>

#include <fmt/format.h>

#include "console/logs/record_kinds.h"
#include "platform/text.h"
#include "protocol/fw_rule.h"
#include "protocol/ip.h"

namespace quorvane::dbtools {
namespace {

using console::Condition;
using console::IsAnyOf;
using console::LogKind;
using odbc::Query;
using enum LogId;

constexpr uint16_t kAllActions = kActionPass | kActionReject | kActionIgnore | kActionAuthenticate | kActionEncrypt;
constexpr uint16_t kAllLogs = kAlertLogs | kPlainLogs | kManagerLogs;

constexpr LogId kAlertLogIds[] = {AlertSent};
constexpr LogId kPlainLogIds[] = {AgentStarted,
                                  AgentStopped,
                                  ConfigReadError,
                                  ConfigSaveError,
                                  FwStrategyLoadFailed,
                                  TempRuleLoadFailed,
                                  PropertyViolation,
                                  SessionStarted,
                                  SessionClosed,
                                  SessionReplaced,
                                  DisablingRuleCreated,
                                  DisablingRuleRemoved,
                                  TooManyInvalidPasswords,
                                  TooManyShortSessions,
                                  TrafficTooHigh,
                                  InvalidPassword,
                                  ShortSession,
                                  FwStrategyActivated,
                                  FwStrategyActivationFailed,
                                  NatStrategyActivated,
                                  NatStrategyActivationFailed,
                                  NatStrategyLoadFailed,
                                  NatMapping};
constexpr LogId kManagerLogIds[] = {ManagerLogIn,     ManagerLogOut,   LogCleared,    FwStrategyLoaded,
                                    TempRuleLoaded,   TempRuleExpired, FrameByAction, FwCountersCleared,
                                    NewCryptionKey,   FwResumed,       FwSuspended,   NatCountersCleared,
                                    NatStrategyLoaded};

constexpr std::pair<uint16_t, std::span<const LogId>> kLogChoices[] = {
    {kAlertLogs, kAlertLogIds}, {kPlainLogs, kPlainLogIds}, {kManagerLogs, kManagerLogIds}};

// Empty when the choice leaves no kind out: with every box checked, or with none.
std::vector<LogId> ChosenLogIds(uint16_t kinds) {
    std::vector<LogId> chosen;
    if ((kinds & kAllLogs) == kAllLogs) return chosen;
    for (const auto& [bit, ids] : kLogChoices)
        if (kinds & bit) chosen.insert(chosen.end(), ids.begin(), ids.end());
    return chosen;
}

Query IsIn(const char* column, std::vector<odbc::Value> values) {
    return Query{fmt::format("{} IN (", column)} + odbc::ValueList(std::move(values)) + Query{")"};
}

struct TrafficColumns {
    const char* source;
    const char* destination;
    const char* either_port;
};

Condition CommonTerms(const CRecordFilter& filter, const TrafficColumns& columns) {
    Condition terms;
    const auto equals = [&](const char* column, odbc::Value value) {
        terms.push_back({fmt::format("{} = ?", column), {std::move(value)}});
    };
    if (!filter.agents.empty()) terms.push_back(IsIn("AGENTID", {filter.agents.begin(), filter.agents.end()}));
    if (filter.from.set) terms.push_back({"TIMEID >= ?", {odbc::Integer(filter.from.time)}});
    if (filter.through.set) terms.push_back({"TIMEID <= ?", {odbc::Integer(filter.through.time)}});
    if (filter.source != 0) equals(columns.source, odbc::Integer(filter.source));
    if (filter.destination != 0) equals(columns.destination, odbc::Integer(filter.destination));
    if (filter.protocol != 0) equals("PROTOCOL", odbc::SmallInt(filter.protocol));
    const odbc::Value port = odbc::SmallInt(filter.port);
    if (filter.port != kAnyPort) terms.push_back({columns.either_port, {port, port}});
    return terms;
}

bool MatchesMask(uint32_t mask, uint32_t address) {
    for (uint32_t octet = 0xFF; octet != 0; octet <<= CHAR_BIT)
        if ((mask & octet) != 0 && (mask & octet) != (address & octet)) return false;
    return true;
}

template <typename Record>
bool MatchesCommon(const CRecordFilter& filter, const console::Stored<Record>& stored) {
    const Record& record = stored.record;
    const auto is_agent = [&](const std::string& name) { return EqualIgnoringCase(name, stored.agent); };
    const bool has_port =
        record.protocol != kProtocolIcmp && IsAnyOf(filter.port, {record.source_port, record.destination_port});
    return (filter.agents.empty() || std::ranges::any_of(filter.agents, is_agent)) &&
           (!filter.from.set || record.time >= filter.from.time) &&
           (!filter.through.set || record.time <= filter.through.time) &&
           MatchesMask(filter.destination, record.destination) &&
           (filter.protocol == 0 || record.protocol == filter.protocol) && (filter.port == kAnyPort || has_port);
}

std::optional<uint32_t> SourceOf(const LogRecord& log) {
    if (console::NamesManager(log.id) || log.id == NatStrategyActivated) return log.manager;
    if (log.id <= NatMapping && console::SubjectOf(log.id) >= LogKind::Subject::Host) return log.source;
    return std::nullopt;
}

}  // namespace

void CRecordFilter::SetTimeRange(const std::optional<console::TimeRange>& range) {
    if (!range) return;
    from.time = range->from;
    through.time = range->through;
}

template <>
Condition CRecordFilter::MakeCondition<AlertRecord>() const {
    Condition terms = CommonTerms(*this, {"INTRADDR", "TARGADDR", "(INTRPORT = ? OR TARGPORT = ?)"});
    // A rule's alert carries the alert flag beside its action, so the column is not compared whole.
    const uint16_t actions = kinds & kAllActions;
    if (actions != kAllActions)
        terms.push_back(actions ? Query{"(ACTION & ?) <> 0", {odbc::SmallInt(actions)}} : Query{"ACTION = 0"});
    return terms;
}

template <>
Condition CRecordFilter::MakeCondition<LogRecord>() const {
    Condition terms = CommonTerms(*this, {"SCRADDR", "DESTADDR", "(SCRPORT = ? OR DESTPORT = ?)"});
    std::vector<odbc::Value> ids;
    for (const LogId id : ChosenLogIds(kinds)) ids.push_back(odbc::SmallInt(static_cast<uint16_t>(id)));
    if (!ids.empty()) terms.push_back(IsIn("LOGID", std::move(ids)));
    return terms;
}

bool CRecordFilter::Matches(const console::Stored<AlertRecord>& stored) const {
    const AlertRecord& alert = stored.record;
    const uint16_t actions = kinds & kAllActions;
    const bool of_kind = actions == kAllActions || (actions ? (alert.action & actions) != 0 : alert.action == 0);
    return of_kind && MatchesMask(source, alert.source) && MatchesCommon(*this, stored);
}

bool CRecordFilter::Matches(const console::Stored<LogRecord>& stored) const {
    const LogRecord& log = stored.record;
    const std::vector<LogId> chosen = ChosenLogIds(kinds);
    if (!chosen.empty() && std::ranges::find(chosen, log.id) == chosen.end()) return false;

    const std::optional<uint32_t> origin = SourceOf(log);
    if (source != 0 && !(origin && MatchesMask(source, *origin))) return false;
    const bool has_destination =
        console::SubjectOf(log.id) >= LogKind::Subject::Rule && !IsAnyOf(log.id, {InvalidPassword, ShortSession});
    if ((destination != 0 || protocol != 0) && !has_destination) return false;
    if (port != kAnyPort && log.source_port == 0 && log.destination_port == 0) return false;
    return MatchesCommon(*this, stored);
}

}  // namespace quorvane::dbtools
