#pragma once

#include <functional>

#include "console/strategy/install_target.h"

namespace quorvane::console {

// What the strategy windows need of the agents' windows.
struct AgentAccess {
    GetAgentWindows list;
    // Opens the window of an agent that was just saved, or has it take up the new settings.
    std::function<void(ObjectId agent)> open;
};

}  // namespace quorvane::console
