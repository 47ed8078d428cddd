#pragma once

#include <atomic>

#include "platform/clock.h"

namespace quorvane::test {

// A clock that moves only when told to. Any thread may read it.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::time_t start = 0x34000000) : start_(start) {}

    std::time_t Now() const override { return start_ + std::chrono::floor<std::chrono::seconds>(Uptime()).count(); }
    Milliseconds Uptime() const override { return Milliseconds(elapsed_); }

    void Advance(Milliseconds time) { elapsed_ += time.count(); }

    // As when the system's time is set, which the uptime does not follow.
    void MoveWallClock(std::chrono::seconds change) { start_ += change.count(); }

private:
    std::atomic<std::time_t> start_;
    std::atomic<int64_t> elapsed_ = 0;
};

}  // namespace quorvane::test
