#pragma once

#include "agent/firewall/frame_processor.h"
#include "agent/firewall/strategy_installer.h"
#include "platform/wakeup.h"

namespace quorvane::agent {

// The components of the agent's firewall, wired together. Each guards its own state.
struct Firewall {
    explicit Firewall(const AgentServices& lent) : services(lent) {
        temp_rules.OnChange([this] { temp_rules_changed.Set(); });
    }

    const AgentServices services;
    const DriverLink driver{services.driver, services.state};
    FirewallHooks hooks;
    EventTrace trace;
    TempRules temp_rules{services, driver};
    TrafficMonitor monitor{services, temp_rules};
    FirewallConfiguration configuration{services, driver, temp_rules, monitor};
    StrategyInstaller installer{services, driver, hooks, configuration, temp_rules, monitor};
    FrameProcessor frames{services, driver, hooks, configuration, trace, monitor};
    // Set when the temporary rules are to be saved. A watch changes them while frames wait, and with its own list
    // locked, which the saving reads too: so another thread saves them.
    Wakeup temp_rules_changed;
};

}  // namespace quorvane::agent
