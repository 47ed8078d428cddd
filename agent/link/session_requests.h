#pragma once

#include <variant>
#include <vector>

#include "agent/core/agent_facility.h"
#include "agent/link/session_table.h"

namespace quorvane::agent {

// The role that a log-in asks for, if its version and body are in order.
std::variant<Role, Refusal> CheckLoginRequest(uint16_t version, ByteView body);

// The requests about sessions, the commander password and the key.
std::vector<RequestRoute> SessionRoutes(const AgentServices& agent, const SessionTable& sessions);

}  // namespace quorvane::agent
