#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include "agent/core/agent_facility.h"
#include "agent/firewall/firewall.h"

namespace quorvane::agent {

// The firewall's life in the agent: its requests, its start from the saved files, and its three threads.
class FirewallFacility : public AgentFacility {
public:
    explicit FirewallFacility(const AgentServices& services) : firewall_(services) {}

    // For the facilities that build on the firewall.
    Firewall& Components() { return firewall_; }

    Facility Number() const override { return Facility::Firewall; }
    std::vector<RequestRoute> Routes() override;

    bool Start() override { return StartFirewall(); }
    void LoadSavedStrategy() override { LoadFirewallAtStart(); }
    void Stop() override { StopFirewall(); }
    void SaveConfiguration() override { firewall_.configuration.SaveFilterConfiguration(); }

    bool SetDebugFilter(std::string_view arguments) override;
    bool ShowState(std::string_view arguments) override;
    StrategyIdentity StrategyInForce() const override { return firewall_.configuration.Get().strategy; }
    bool Enabled() const override { return firewall_.configuration.Get().mode != FilterMode::Suspended; }

    // What is due once a minute: ageing, and now and then saving and sorting.
    void MinutePass();

private:
    bool StartFirewall();
    void LoadFirewallAtStart();
    void StopFirewall();
    void FW_StatisticsDataProcessor();
    void ActiveSessionsMonitoring();
    void TempRulesSaver();

    Firewall firewall_;
    // Until the saved file has been read, a save would put the defaults in its place.
    std::atomic<bool> saved_file_read_ = false;
    uint32_t minutes_running_ = 0;
    uint32_t minutes_unsorted_ = 0;
    std::vector<std::jthread> threads_;
};

}  // namespace quorvane::agent
