#pragma once

#include <mutex>

#include "agent/firewall/firewall_configuration.h"
#include "agent/firewall/firewall_hooks.h"
#include "agent/firewall/strategy_files.h"

namespace quorvane::agent {

// Takes a strategy from its arrival, through its files, into the driver.
class StrategyInstaller {
public:
    StrategyInstaller(const AgentServices& services, const DriverLink& driver, const FirewallHooks& hooks,
                      FirewallConfiguration& configuration, TempRules& temp_rules, TrafficMonitor& monitor)
        : services_(services),
          driver_(driver),
          hooks_(hooks),
          configuration_(configuration),
          temp_rules_(temp_rules),
          monitor_(monitor) {}

    // Both store the strategy for the next activation, in place of whatever an unfinished installation left.
    bool StoreRuleList(const StrategyLabel& label, std::span<const AgentRule> rules);
    bool StoreCombined(const StrategyLabel& label, std::vector<AgentCryptRule> rules);

    // Puts the stored strategy in force, if there is one. The answer is that to the end of the properties.
    Answer ActivateFwStrategy(uint32_t manager);

    // Loads the strategy that was activated last.
    bool LoadCrFwStrategy();

    // False, with nothing changed, when the driver refuses.
    bool SetFilterMode(FilterMode mode);

    // Whoever reads or rewrites the crypto properties holds it, so as not to meet an activation.
    [[nodiscard]] std::unique_lock<std::mutex> LockStrategy() { return std::unique_lock(mutex_); }

private:
    bool StorePending(std::string_view name, ByteView file);
    Answer Activate(uint32_t manager);
    std::optional<StoredStrategy> ReadPending(bool rule_list) const;
    bool ConvertOldFilter(const std::optional<StoredStrategy>& strategy) const;
    bool CanEncrypt(const AgentCryptRule& rule) const;
    RefusedRules CheckCrFwStrategy(const StoredStrategy& strategy) const;
    bool Load(const StoredStrategy& strategy);
    bool FillRuleTable(const StoredStrategy& strategy);

    const AgentServices& services_;
    const DriverLink& driver_;
    const FirewallHooks& hooks_;
    FirewallConfiguration& configuration_;
    TempRules& temp_rules_;
    TrafficMonitor& monitor_;
    std::mutex mutex_;
};

}  // namespace quorvane::agent
