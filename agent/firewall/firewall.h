#pragma once

#include "agent/firewall/frame_processor.h"
#include "agent/firewall/strategy_installer.h"

namespace quorvane::agent {

// The components of the agent's firewall, wired together. Each guards its own state.
struct Firewall {
    explicit Firewall(const AgentServices& lent) : services(lent) {}

    const AgentServices services;
    const DriverLink driver{services.driver, services.state};
    FirewallHooks hooks;
    EventTrace trace;
    TempRules temp_rules{services, driver};
    TrafficMonitor monitor{services, temp_rules};
    FirewallConfiguration configuration{services, driver, temp_rules, monitor};
    StrategyInstaller installer{services, driver, hooks, configuration, temp_rules, monitor};
    FrameProcessor frames{services, driver, hooks, configuration, trace, monitor};
};

}  // namespace quorvane::agent
