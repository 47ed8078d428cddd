#pragma once

#include <optional>

#include "platform/clock.h"

namespace quorvane::driver {

// Every examined frame takes an event record, and without one it is refused. While an agent is reading them it is
// better that frames wait until it has made room, though not for an agent that has stopped.
class AgentPace {
public:
    static constexpr Milliseconds kLongestWait{500};

    explicit AgentPace(const Clock& clock) : clock_(clock) {}

    void AgentHasRead() {
        reading_ = true;
        waiting_since_.reset();
    }

    // To be asked while the event pool is empty.
    bool WorthWaiting() {
        if (!reading_) return false;
        if (!waiting_since_) waiting_since_ = clock_.Uptime();
        reading_ = clock_.Uptime() - *waiting_since_ < kLongestWait;
        return reading_;
    }

private:
    const Clock& clock_;
    bool reading_ = false;
    std::optional<Milliseconds> waiting_since_;
};

}  // namespace quorvane::driver
