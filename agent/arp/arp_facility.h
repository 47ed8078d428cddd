#pragma once

#include <string>
#include <thread>
#include <vector>

#include "agent/core/agent_facility.h"
#include "agent/core/driver_link.h"

namespace quorvane::agent {

// Gives the driver's ARP processor its settings, once, and prints its rewrites while "-r" asks for them.
class ArpFacility : public AgentFacility {
public:
    explicit ArpFacility(const AgentServices& services)
        : state_(services.state), driver_(services.driver, services.state) {}

    Facility Number() const override { return Facility::Agent; }
    bool Start() override;
    void Stop() override { thread_ = {}; }

private:
    bool SendArpConfiguration() const;
    void ARP_MainThread() const;

    AgentState& state_;
    const DriverLink driver_;
    std::jthread thread_;
};

// What is printed for one read of the driver's log.
std::vector<std::string> ArpLogLines(const ArpFrameLog& log);

}  // namespace quorvane::agent
