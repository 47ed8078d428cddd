#pragma once

#include <optional>
#include <thread>

#include "agent/core/agent_facility.h"
#include "agent/core/driver_link.h"

namespace quorvane::agent {

// Dial-up address conversion: keeps NAT told of the address that the provider has handed out.
class DialupFacility : public AgentFacility {
public:
    explicit DialupFacility(const AgentServices& services)
        : state_(services.state), driver_(services.driver, services.state) {}

    Facility Number() const override { return Facility::DialUp; }
    bool Start() override { return StartDialupConversion(); }
    void Stop() override { thread_ = {}; }

private:
    bool StartDialupConversion();
    void DAC_Processor() const;

    AgentState& state_;
    const DriverLink driver_;
    std::jthread thread_;
};

}  // namespace quorvane::agent
