#pragma once

#include <functional>
#include <mutex>

#include "agent/core/agent_facility.h"
#include "agent/core/driver_link.h"
#include "agent/nat/nat_file.h"

namespace quorvane::agent {

// Builds a NAT strategy's file from four requests, of which the last puts it in force, and remembers which one is.
class NatInstaller {
public:
    NatInstaller(const AgentServices& services, const DriverLink& driver);

    Answer LoadMainSettings(RequestContext& request);
    Answer LoadStatics(RequestContext& request);
    Answer LoadDynamics(RequestContext& request);
    Answer LoadOneAddresses(RequestContext& request);

    void LoadSavedStrategy();
    bool SaveNatConfiguration();
    StrategyIdentity Current() const;

private:
    using Edit = std::function<void(NatStrategy&)>;
    enum class IfAbsent { Fail, Create };

    std::optional<NatStrategy> Rewrite(const StrategyLabel& label, IfAbsent if_absent, const Edit& edit);
    Reply Failure(const StrategyLabel& label);
    bool Activate(const NatStrategy& strategy);
    bool ReadNatConfiguration();

    const AgentServices& services_;
    const DriverLink& driver_;
    ConfigFile file_;

    mutable std::mutex mutex_;  // for the strategy files as well
    StrategyIdentity current_;
};

}  // namespace quorvane::agent
