#pragma once

#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "agent/core/agent_facility.h"
#include "agent/core/driver_link.h"

namespace quorvane::agent {

// The log-in for which a rule was opened.
struct UserGrant {
    uint32_t address = 0;
    uint16_t flags = 0;  // kActionAlert and kActionLog: how the log-out is reported
    uint16_t answer_port = 0;
    uint32_t request_counter = 0;
    std::string user;

    bool operator==(const UserGrant&) const = default;
};

// One line of the authentication trace.
void PrintAuthentication(uint32_t address, std::string_view user, std::string_view text);

enum class TempRuleKind : uint32_t { Added = 1, Blocking = 2 };

struct TempRule {
    static constexpr size_t kSize = 122;

    uint16_t id = 0;  // the driver's
    uint16_t minutes_left = 0;
    TempRuleKind kind = TempRuleKind::Added;
    std::optional<UserGrant> grant;
    AgentRule rule;
    // Not saved: the pass that asks the user to log in again fell while the agent was down, so the next one asks.
    bool asking_missed = false;

    bool operator==(const TempRule&) const = default;
};

void EncodeTempRule(ByteWriter& out, const TempRule& rule);
std::optional<TempRule> DecodeTempRule(ByteReader& in);

// The list as it is saved. Its minutes left are counted up to `counted_at` (seconds since 1970), which is 0 when an
// earlier release saved it.
struct SavedTempRules {
    std::vector<TempRule> rules;  // newest first
    uint32_t counted_at = 0;

    bool operator==(const SavedTempRules&) const = default;
};

// The rules that are in the driver for a limited time. Any thread may use it.
class TempRules {
public:
    TempRules(const AgentServices& services, const DriverLink& driver)
        : services_(services), driver_(driver), counted_at_(services.clock.Now()) {}

    // False when the driver refuses the rule. A lifetime of n minutes ends at the (n + 2)-th minute pass.
    bool AddTempRule(const AgentRule& rule, uint16_t minutes);
    bool AddAuthTempRule(const AgentRule& rule, uint16_t minutes, const UserGrant& grant);

    // Drops what the host sends, or does so for longer if it is blocked already. A block that the driver has no room
    // for is logged and tried again at each minute pass until it is made or its time is over.
    void BlockHost(uint32_t address, uint16_t minutes, uint16_t protocol);

    // The minute pass. It returns the grants whose users should now be invited to log in again.
    std::vector<UserGrant> AgeTempRules();

    // A user's log-out.
    void RemoveUserRules(uint32_t address);

    // Empties the driver's whole rule table, and this list with it: the driver gives the same ids again.
    bool ClearRuleTable();

    // Newest first.
    std::vector<TempRule> Entries() const;
    SavedTempRules Saved() const;

    // Puts saved rules into the driver in place of any that an earlier run of the agent left there. The minute passes
    // that fell while the agent was down are counted, and a rule whose time ran out meanwhile ends.
    void Restore(const SavedTempRules& saved);

    // Called after each change, so that a block outlives a crash with what is left of its lifetime. Set before the
    // list is used.
    void OnChange(std::function<void()> save) { changed_ = std::move(save); }

private:
    bool Add(TempRule record);
    // Tries again the blocks that the driver had no room for.
    void RetryBlocks();
    void ReportBlock(const AgentRule& rule) const;
    // Runs `change` under the lock; when it tells of a change, calls the saver after the lock is given up.
    bool SavedIf(const std::function<bool()>& change);
    void ReportLogOut(const UserGrant& grant) const;
    void ReportEnd(const TempRule& held) const;
    // How many minute passes the agent missed since the saved list was counted.
    std::time_t PassesMissedSince(std::time_t counted_at);

    const AgentServices& services_;
    const DriverLink& driver_;
    mutable std::mutex mutex_;
    std::list<TempRule> rules_;
    // The time of the last minute pass, as it would have come had the agent never been down: the passes of this run
    // come `seconds_behind_` later.
    std::time_t counted_at_;
    std::time_t seconds_behind_ = 0;
    std::function<void()> changed_;
};

// The log event that describes a rule.
LogRecord RuleEvent(LogId id, const AgentRule& rule);

}  // namespace quorvane::agent
