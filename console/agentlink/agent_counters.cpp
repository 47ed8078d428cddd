#include "console/agentlink/agent_counters.h"

#include <utility>

#include <fmt/chrono.h>

#include "platform/clock.h"

namespace quorvane::console {
namespace {

// Counters wrap. One that seems to have gone most of the way round was reset, perhaps by another console.
uint32_t Growth(uint32_t before, uint32_t now) {
    const uint32_t growth = now - before;
    return growth > INT32_MAX ? now : growth;
}

}  // namespace

std::optional<TrafficSample> AgentCounters::ShowFirewallCounters(const FwCountersReply& reply) {
    firewall_strategy_ = Describe(reply.strategy);
    log_entries_ = reply.log_records;
    log_capacity_ = reply.log_capacity;

    const std::optional<FwCountersReply> before = std::exchange(previous_, reply);
    if (!before) return std::nullopt;
    return TrafficSample{.passed = Growth(before->passed, reply.passed),
                         .stopped = Growth(before->rejected, reply.rejected) +
                                    Growth(before->driver.inbound.refused, reply.driver.inbound.refused) +
                                    Growth(before->driver.inbound.dropped, reply.driver.inbound.dropped)};
}

void AgentCounters::ShowNatCounters(const NatCountersReply& reply) {
    nat_strategy_ = Describe(reply.strategy);
    log_entries_ = reply.log_records;
    log_capacity_ = reply.log_capacity;
}

bool AgentCounters::IsLogFilledBeyond(float ratio) const {
    return log_capacity_ != 0 && static_cast<float>(log_entries_) > static_cast<float>(log_capacity_) * ratio;
}

std::string AgentCounters::Describe(const StrategyIdentity& strategy) const {
    if (strategy.installed == 0) return strategy.name;
    return fmt::format("{} {:%d/%m/%y. %H:%M:%S}", strategy.name, LocalTime(strategy.installed + clock_offset_));
}

}  // namespace quorvane::console
