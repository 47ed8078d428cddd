#pragma once

#include <string_view>
#include <vector>

#include "agent/core/agent_state.h"
#include "agent/core/main_configuration.h"
#include "agent/core/request.h"
#include "agent/log/alert_sender.h"
#include "agent/log/event_log.h"
#include "common/driver_device.h"
#include "platform/clock.h"
#include "protocol/list_message.h"

namespace quorvane::agent {

// What the agent lends each of its facilities. All of it outlives them.
struct AgentServices {
    AgentState& state;
    MainConfiguration& configuration;
    EventLog& log;
    AlertSender& alerts;
    DriverDevice& driver;
    const Clock& clock;
};

// One function of the agent: the firewall, NAT and so on. A facility is made before anything runs and is started only
// when it is installed, so its constructor starts nothing.
class AgentFacility {
public:
    virtual ~AgentFacility() = default;

    // Facility::Agent for one that runs whatever is installed.
    virtual Facility Number() const = 0;
    virtual std::vector<RequestRoute> Routes() { return {}; }

    // The life of a started facility, in this order. It counts as in service from the call of Start, unless that fails.
    virtual bool Start() = 0;
    virtual void LoadSavedStrategy() {}  // all facilities have started; no manager is let in yet
    virtual void Stop() {}               // the agent no longer runs and its sessions have ended: join the threads
    virtual void SaveConfiguration() {}  // not after a failed start of the agent

    // The commands "-f<number>" and "-s<number>", with the rest of their line. False: not supported.
    virtual bool SetDebugFilter(std::string_view /*arguments*/) { return false; }
    virtual bool ShowState(std::string_view /*arguments*/) { return false; }

    // For the commands "-n" and "-d".
    virtual StrategyIdentity StrategyInForce() const { return {}; }
    virtual bool Enabled() const { return true; }
};

}  // namespace quorvane::agent
