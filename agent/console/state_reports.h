#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "agent/core/agent_facility.h"
#include "agent/link/session_table.h"

// What the console's commands show of the agent.
namespace quorvane::agent {

// The facilities that have started.
using StartedFacilities = std::vector<AgentFacility*>;
AgentFacility* FindFacility(const StartedFacilities& facilities, Facility number);

constexpr uint16_t kLastFacility = static_cast<uint16_t>(Facility::DialUp);

// One line, to the manager who gave the command or else to the screen.
void Show(std::string_view line);

std::vector<std::string> DebugCategoryLines();
void ShowDebugCategories();
void ShowDebugState(const AgentState& state, const StartedFacilities& facilities);
void ShowStrategyNames(const AgentState& state, const StartedFacilities& facilities);
void ShowAgentAddress(const AgentServices& agent);
void ShowSessions(const SessionTable& sessions, Milliseconds uptime, Milliseconds time_to_check);

}  // namespace quorvane::agent
