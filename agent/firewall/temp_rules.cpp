#include "agent/firewall/temp_rules.h"

#include <utility>

#include <fmt/format.h>

#include "common/trace.h"
#include "platform/address.h"
#include "protocol/envelope.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

constexpr uint16_t kMinutesLeftAtInvitation = 2;
constexpr std::time_t kSecondsBetweenPasses = 60;
constexpr size_t kUserNameSize = 32;
constexpr size_t kGrantReserved = 6;
constexpr size_t kReportedNameLength = 9;

uint16_t MinutesLeft(uint16_t lifetime) {
    return lifetime == UINT16_MAX ? lifetime : lifetime + 1;
}

AgentRule BlockingRule(uint32_t address, uint16_t protocol) {
    return {.source = RuleAddresses::Host(address),
            .destination = RuleAddresses::Range(0, UINT32_MAX),
            .protocol = protocol,
            .action = kActionIgnore,
            .answer_rule = 0,
            .list_type = {}};
}

}  // namespace

void PrintAuthentication(uint32_t address, std::string_view user, std::string_view text) {
    PrintDebug(Facility::Authentication, fmt::format("  AUTH request from {} {} \n             {}", hostadtoa(address),
                                                     user.empty() ? "->" : user, text));
}

void EncodeTempRule(ByteWriter& out, const TempRule& rule) {
    const UserGrant grant = rule.grant.value_or(UserGrant{});
    out.U16(rule.id).U16(rule.minutes_left).U32(static_cast<uint32_t>(rule.kind));
    out.U32(grant.address).U32(rule.grant ? GetEmblemBySlot(kClientSlot) : 0).U16(grant.flags).U16(grant.answer_port);
    out.U32(grant.request_counter).Text(grant.user, kUserNameSize).Zeros(kGrantReserved);
    EncodeFwRuleRecord(out, {rule.rule});
    out.U32(0);  // the link to the record before, which no reader needs
}

std::optional<TempRule> DecodeTempRule(ByteReader& in) {
    TempRule rule{.id = in.U16(), .minutes_left = in.U16(), .kind = TempRuleKind{in.U32()}};
    const uint32_t address = in.U32();
    const bool for_user = in.U32() == GetEmblemBySlot(kClientSlot);
    const UserGrant grant{address, in.U16(), in.U16(), in.U32(), in.Text(kUserNameSize)};
    if (for_user) rule.grant = grant;
    in.Skip(kGrantReserved);
    rule.rule = Field(DecodeFwRuleRecord(in)).rule;
    in.Skip(sizeof(uint32_t));
    return IfWhole(in, rule);
}

LogRecord RuleEvent(LogId id, const AgentRule& rule) {
    return {.id = id,
            .source = rule.source.low,
            .source_range = rule.source.high,
            .source_port = rule.source_ports.low,
            .source_port_range = rule.source_ports.high,
            .destination = rule.destination.low,
            .destination_range = rule.destination.high,
            .destination_port = rule.destination_ports.low,
            .destination_port_range = rule.destination_ports.high,
            .protocol = rule.protocol,
            .action = rule.action};
}

bool TempRules::Add(TempRule record) {
    const std::optional<uint16_t> id = driver_.AddFwTempRule({record.rule});
    // A block that the driver has no room for waits in the list, without an id, for the next minute pass.
    if (!id && record.kind != TempRuleKind::Blocking) return false;
    record.id = id.value_or(0);
    rules_.push_front(std::move(record));
    return id.has_value();
}

void TempRules::RetryBlocks() {
    for (TempRule& held : rules_) {
        if (held.id != 0 || held.kind != TempRuleKind::Blocking) continue;
        const std::optional<uint16_t> id = driver_.AddFwTempRule({held.rule});
        if (!id) return;  // the table is still full
        held.id = *id;
        ReportBlock(held.rule);
    }
}

void TempRules::ReportBlock(const AgentRule& rule) const {
    services_.log.WriteLogEvent({.id = LogId::DisablingRuleCreated,
                                 .source = rule.source.low,
                                 .protocol = rule.protocol,
                                 .action = rule.action});
}

bool TempRules::AddTempRule(const AgentRule& rule, uint16_t minutes) {
    return SavedIf([&] { return Add({.minutes_left = MinutesLeft(minutes), .rule = rule}); });
}

bool TempRules::AddAuthTempRule(const AgentRule& rule, uint16_t minutes, const UserGrant& grant) {
    return SavedIf([&] { return Add({.minutes_left = MinutesLeft(minutes), .grant = grant, .rule = rule}); });
}

void TempRules::BlockHost(uint32_t address, uint16_t minutes, uint16_t protocol) {
    const AgentRule rule = BlockingRule(address, protocol);
    SavedIf([&] {
        const auto blocked = std::ranges::find_if(
            rules_, [&](const TempRule& held) { return held.kind == TempRuleKind::Blocking && held.rule == rule; });
        if (blocked != rules_.end()) {
            blocked->minutes_left = MinutesLeft(minutes);
            return true;
        }
        if (Add({.minutes_left = MinutesLeft(minutes), .kind = TempRuleKind::Blocking, .rule = rule})) {
            ReportBlock(rule);
        } else {
            services_.log.WriteLogEvent(RuleEvent(LogId::TempRuleLoadFailed, rule));
        }
        return true;
    });
}

std::vector<UserGrant> TempRules::AgeTempRules() {
    std::vector<UserGrant> ending;
    // Every rule has a minute less to live.
    SavedIf([&] {
        const bool any = !rules_.empty();
        counted_at_ = services_.clock.Now() - seconds_behind_;
        rules_.remove_if([&](TempRule& held) {
            const bool asks = held.minutes_left == kMinutesLeftAtInvitation || std::exchange(held.asking_missed, false);
            if (held.grant && asks) ending.push_back(*held.grant);
            if (held.minutes_left-- > 0) return false;
            // A block that never found room ends unseen.
            if (held.id == 0) return true;
            ReportEnd(held);
            driver_.RemoveFwTempRule(held.id);
            return true;
        });
        RetryBlocks();
        return any;
    });
    return ending;
}

void TempRules::RemoveUserRules(uint32_t address) {
    SavedIf([&] {
        return rules_.remove_if([&](const TempRule& held) {
            if (!held.grant || held.rule.source.low != address) return false;
            driver_.RemoveFwTempRule(held.id);
            ReportLogOut(*held.grant);
            return true;
        }) != 0;
    });
}

void TempRules::ReportEnd(const TempRule& held) const {
    const LogId event = held.kind == TempRuleKind::Blocking ? LogId::DisablingRuleRemoved : LogId::TempRuleExpired;
    services_.log.WriteLogEvent(RuleEvent(event, held.rule));
}

void TempRules::ReportLogOut(const UserGrant& grant) const {
    PrintAuthentication(grant.address, grant.user, " LOGOUT , rule deleted");
    const std::string name = grant.user.substr(0, kReportedNameLength);
    if (grant.flags & kActionAlert) {
        services_.alerts.QueueAlert({.source = grant.address,
                                     .action = AlertRecord::kUserAction,
                                     .id = AlertId::UserLoggedOff,
                                     .filter_name = name});
    }
    if (grant.flags & kActionLog) {
        services_.log.WriteLogEvent(
            {.id = LogId::UserLoggedOff, .source = grant.address, .action = AlertRecord::kUserAction, .name = name});
    }
}

bool TempRules::ClearRuleTable() {
    return SavedIf([&] {
        if (!driver_.ClearFwRules()) return false;
        rules_.clear();
        return true;
    });
}

bool TempRules::SavedIf(const std::function<bool()>& change) {
    bool changed = false;
    {
        const std::lock_guard lock(mutex_);
        changed = change();
    }
    // The saving reads the list, under its lock.
    if (changed && changed_) changed_();
    return changed;
}

std::vector<TempRule> TempRules::Entries() const {
    const std::lock_guard lock(mutex_);
    return {rules_.begin(), rules_.end()};
}

SavedTempRules TempRules::Saved() const {
    const std::lock_guard lock(mutex_);
    return {{rules_.begin(), rules_.end()}, static_cast<uint32_t>(counted_at_)};
}

// A clock that was set back since takes no time from a rule, and gives it none. The seconds short of a pass are
// carried, so that an agent that keeps crashing still ages its rules.
std::time_t TempRules::PassesMissedSince(std::time_t counted_at) {
    const std::time_t now = services_.clock.Now();
    const std::time_t down = counted_at != 0 && now > counted_at ? now - counted_at : 0;
    seconds_behind_ = down % kSecondsBetweenPasses;
    counted_at_ = now - seconds_behind_;
    return down / kSecondsBetweenPasses;
}

void TempRules::Restore(const SavedTempRules& saved) {
    SavedIf([&] {
        for (const FwRuleImage& left_over : Field(driver_.ReadFwTempRules())) driver_.RemoveFwTempRule(left_over.id);
        rules_.clear();
        const std::time_t missed = PassesMissedSince(saved.counted_at);
        for (auto oldest = saved.rules.rbegin(); oldest != saved.rules.rend(); ++oldest) {
            // A block that was waiting for room was never made.
            const bool waiting = oldest->id == 0 && oldest->kind == TempRuleKind::Blocking;
            // The pass that finds a rule with no minute left ends it.
            if (missed > oldest->minutes_left) {
                if (!waiting) ReportEnd(*oldest);
                continue;
            }
            TempRule rule = *oldest;
            rule.minutes_left -= static_cast<uint16_t>(missed);
            rule.asking_missed =
                oldest->minutes_left >= kMinutesLeftAtInvitation && rule.minutes_left < kMinutesLeftAtInvitation;
            if (Add(std::move(rule)) && waiting) ReportBlock(oldest->rule);
        }
        return true;
    });
}

}  // namespace quorvane::agent
