#pragma once

#include <memory>
#include <vector>

#include "agent/core/agent_facility.h"
#include "agent/link/manager_listener.h"
#include "agent/link/udp_link.h"

namespace quorvane::agent {

// The agent's ports, for the facilities that talk to others than managers.
struct AgentPorts {
    UdpLink& udp;
    ManagerListener& tcp;
};

using FacilityList = std::vector<std::unique_ptr<AgentFacility>>;

// In the order of their start. One may use those before it, for they end in reverse.
FacilityList MakeFacilities(const AgentServices& agent, const AgentPorts& ports);

}  // namespace quorvane::agent
