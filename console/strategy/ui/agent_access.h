#pragma once

#include <functional>

#include "console/strategy/install_target.h"

class QObject;

namespace quorvane::console {

// What the strategy windows need of the agents' windows.
struct AgentAccess {
    GetAgentWindows list;
    // Opens the window of an agent that was just saved, or has it take up the new settings.
    std::function<void(ObjectId agent)> open;
};

// Hands the result of an installation to `done` from the event loop, so that a message about it does not hold up the
// link that brought it. The result is dropped if `receiver` is gone by then.
InstallTarget::Done QueuedFor(QObject& receiver, InstallTarget::Done done);

}  // namespace quorvane::console
