#pragma once

#include <optional>

#include "platform/clock.h"
#include "platform/process.h"

namespace quorvane::setup {

// Keeps one agent running: looks every twenty seconds, and starts it again when it is gone.
class AgentKeeper {
public:
    explicit AgentKeeper(const Clock& clock);

    // False also when an agent runs already, whoever started it.
    bool StartAgentProcess();

    // To be called about once a second.
    void Watch();

    // Lets the agent that was started here save its state, and kills it only if that takes too long.
    void StopAgent();

private:
    const Clock& clock_;
    Milliseconds next_check_;
    std::optional<Process> agent_;
};

}  // namespace quorvane::setup
