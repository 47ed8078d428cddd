#pragma once

#include <atomic>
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

    // The driver lets the outside reach the agent's ports past every rule, so it is given the ports that the agent
    // holds at the time, never the configured ones that it may not have taken yet. One sending at a time, so that the
    // last one sent has the ports last taken.
    bool SendParams(FwParams params);
    bool FollowAgentPorts();  // the parameters in force

    bool SaveFilterConfiguration();
    // Whether the last saving failed: the file may lack a temporary rule that is in force, or hold one that is not.
    bool SaveFailed() const { return save_failed_; }

    // Puts all in force but the temporary rules, which it returns: they must wait for the strategy.
    std::optional<SavedTempRules> ReadFilterConfiguration();
    bool SavedFileMissing() const { return file_.Missing(); }

private:
    const AgentServices& services_;
    const DriverLink& driver_;
    TempRules& temp_rules_;
    TrafficMonitor& monitor_;
    ConfigFile file_;

    mutable std::mutex mutex_;
    FirewallState state_;
    std::mutex sending_mutex_;
    std::atomic<bool> save_failed_ = false;

    bool SendWithHeldPorts(FwParams params);
};

}  // namespace quorvane::agent
