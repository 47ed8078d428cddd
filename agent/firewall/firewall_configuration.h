#pragma once

#include <functional>
#include <mutex>

#include "agent/firewall/filter_file.h"

namespace quorvane::agent {

// The firewall's settings in force, and their file. Any thread may use it.
class FirewallConfiguration {
public:
    FirewallConfiguration(const AgentServices& services, const DriverLink& driver, TempRules& temp_rules,
                          TrafficMonitor& monitor)
        : services_(services),
          driver_(driver),
          temp_rules_(temp_rules),
          monitor_(monitor),
          file_(FilterFileLayout(), services.log) {}

    FirewallState Get() const;

    // The monitor and the alert sender learn of the change here. Telling the driver is up to the caller.
    void Change(const std::function<void(FirewallState&)>& edit);

    // In the order in which they were given. False when the driver refuses one.
    bool SetSpoofNetworks(std::span<const IpNetwork> networks);

    // The port that the driver lets the outside reach the agent's listener on.
    bool SetAgentTcpPort(uint16_t port);

    bool SaveFilterConfiguration();

    // Puts all in force but the temporary rules, which it returns: they must wait for the strategy.
    std::optional<SavedTempRules> ReadFilterConfiguration();

private:
    const AgentServices& services_;
    const DriverLink& driver_;
    TempRules& temp_rules_;
    TrafficMonitor& monitor_;
    ConfigFile file_;

    mutable std::mutex mutex_;
    FirewallState state_;
};

}  // namespace quorvane::agent
