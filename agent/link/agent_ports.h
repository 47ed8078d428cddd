#pragma once

#include <functional>

#include "agent/core/main_configuration.h"
#include "platform/unique_fd.h"

namespace quorvane::agent {

enum class AgentPort { Tcp, Udp };

// Opens the agent's configured port. One that cannot be had would leave every console without a way in, so the
// agent then takes its default port, which becomes the configured one, and says so in the event log.
UniqueFd OpenAgentPort(MainConfiguration& configuration, AgentPort which,
                       const std::function<UniqueFd(uint16_t port)>& open);

}  // namespace quorvane::agent
