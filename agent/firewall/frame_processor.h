#pragma once

#include <mutex>

#include "agent/firewall/event_trace.h"
#include "agent/firewall/firewall_configuration.h"
#include "agent/firewall/firewall_hooks.h"

namespace quorvane::agent {

struct FrameTotals {
    uint32_t read = 0;
    uint32_t passed = 0;
    uint32_t dropped = 0;
    uint32_t rejected = 0;
};

// How full the driver's tables were at the last read.
struct DriverTableSizes {
    uint16_t dynamic_rules = 0;
    uint16_t temporary_rules = 0;
    uint16_t strategy_rules = 0;
    uint16_t half_open_records = 0;
};

// Empties the driver's event queue into the trace, the alerts, the log and the traffic monitor.
class FrameProcessor {
public:
    FrameProcessor(const AgentServices& services, const DriverLink& driver, const FirewallHooks& hooks,
                   const FirewallConfiguration& configuration, const EventTrace& trace, TrafficMonitor& monitor)
        : services_(services),
          driver_(driver),
          hooks_(hooks),
          configuration_(configuration),
          trace_(trace),
          monitor_(monitor) {}

    // The thread: it runs for as long as the agent does.
    void FW_MainFrameProcessor();

    void ReadEvents();
    void Process(std::span<FwEventRecord> records);

    FrameTotals Totals() const;      // since the start
    FrameTotals TakeRecentTotals();  // since the last call
    DriverTableSizes TableSizes() const;

private:
    void FwEventToAlerts(const FwEventRecord& record, const FirewallState& state) const;
    void ReportReset(const FwEventRecord& record, const HalfOpenSettings& settings) const;
    void Count(std::span<const FwEventRecord> records);

    const AgentServices& services_;
    const DriverLink& driver_;
    const FirewallHooks& hooks_;
    const FirewallConfiguration& configuration_;
    const EventTrace& trace_;
    TrafficMonitor& monitor_;

    mutable std::mutex mutex_;
    FrameTotals totals_;
    FrameTotals recent_;
    DriverTableSizes table_sizes_;
};

}  // namespace quorvane::agent
