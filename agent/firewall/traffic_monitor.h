#pragma once

#include <mutex>
#include <span>

#include "agent/firewall/limited_hosts.h"
#include "agent/firewall/session_monitor.h"

namespace quorvane::agent {

// The lists of the monitor that outlast a restart.
struct WatchLists {
    std::vector<TrafficQuota> limited_hosts;
    std::vector<IpNetwork> monitored_networks;

    bool operator==(const WatchLists&) const = default;
};

// All that learns from the traffic: quotas, sessions, connections, host statistics and suspicious hosts. They feed one
// another, so one lock covers them all, and any thread may use it. The temporary rules' lock nests inside this one.
class TrafficMonitor {
public:
    TrafficMonitor(const AgentServices& services, TempRules& temp_rules)
        : services_(services), sanctions_(services, temp_rules) {}

    void SetSettings(const FirewallSettings& settings);
    void SetMonitoredNetworks(std::span<const IpNetwork> networks);
    void SetLimitedHosts(std::span<const LimitedHost> hosts);
    WatchLists Lists() const;
    void Restore(const WatchLists& lists);

    void Watch(std::span<const FwEventRecord> records);

    // The minute pass: old offences and finished connections are forgotten.
    void Age();
    void EndIdleSessions(uint32_t idle_seconds);
    void ClearSessions();
    void ForgetRuleIds();

    std::vector<SessionItem> Sessions() const;
    std::vector<ConnectionRecord> Connections();
    std::vector<uint32_t> HostAddresses() const;
    std::optional<HostEntry> Host(uint32_t address) const;
    const HostHistory& History() const { return history_; }
    size_t SuspiciousCount() const;

    void LoadStatistics();
    void SaveStatistics();

private:
    void WatchRecord(const FwEventRecord& record, const Moment& now);
    void FrameStatistics(const FwEventRecord& record, const Moment& now, bool log_in_reply);
    bool CountSide(const FwEventRecord& record, FrameSide side, const DateTime& now);

    const AgentServices& services_;
    const Sanctions sanctions_;
    HostHistory history_;

    mutable std::mutex mutex_;
    FirewallSettings settings_;
    MonitoredNetworks networks_;
    LimitedHosts limited_{settings_, sanctions_};
    SuspiciousHosts suspicious_{settings_, sanctions_, services_.log};
    HostTable hosts_{history_};
    ConnectionTracks tracks_{hosts_, networks_, settings_};
    SessionMonitor sessions_{settings_, tracks_, suspicious_, services_.log};
};

}  // namespace quorvane::agent
