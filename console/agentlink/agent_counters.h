#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "protocol/counters_messages.h"

namespace quorvane::console {

// The frames of one polling interval.
struct TrafficSample {
    uint32_t passed = 0;
    uint32_t stopped = 0;
};

// What the agent window shows of the replies to its polls.
class AgentCounters {
public:
    // How far the console's clock is ahead of the agent's, in seconds.
    void SetClockOffset(std::time_t offset) { clock_offset_ = offset; }

    // The traffic since the reply before, if there was one.
    std::optional<TrafficSample> ShowFirewallCounters(const FwCountersReply& reply);
    void ShowNatCounters(const NatCountersReply& reply);
    void ForgetTraffic() { previous_.reset(); }

    // "OFFICE 13/12/97. 14:05:09"
    const std::string& FirewallStrategy() const { return firewall_strategy_; }
    const std::string& NatStrategy() const { return nat_strategy_; }

    uint32_t LogEntries() const { return log_entries_; }
    bool IsLogFilledBeyond(float ratio) const;

private:
    std::string Describe(const StrategyIdentity& strategy) const;

    std::time_t clock_offset_ = 0;
    std::optional<FwCountersReply> previous_;
    std::string firewall_strategy_;
    std::string nat_strategy_;
    uint32_t log_entries_ = 0;
    uint32_t log_capacity_ = 0;
};

}  // namespace quorvane::console
