#pragma once

#include <chrono>
#include <ctime>

namespace quorvane {

using Milliseconds = std::chrono::milliseconds;

// As the limit of a wait: none.
constexpr Milliseconds kForever{-1};

// Whatever ages, expires or rolls over asks a clock that it was handed, so that a test can move time.
class Clock {
public:
    virtual ~Clock() = default;

    // Seconds since 1970.
    virtual std::time_t Now() const = 0;

    // Never jumps or runs backwards; its zero is arbitrary.
    virtual Milliseconds Uptime() const = 0;
};

const Clock& SystemClock();

std::tm LocalTime(std::time_t time);

// The end of a wait that may take several steps, in real time.
class Deadline {
public:
    explicit Deadline(Milliseconds limit);

    // kForever for a wait without limit, otherwise never negative.
    Milliseconds Left() const;
    bool Passed() const { return Left() == Milliseconds::zero(); }

private:
    bool limited_;
    std::chrono::steady_clock::time_point end_;
};

}  // namespace quorvane
