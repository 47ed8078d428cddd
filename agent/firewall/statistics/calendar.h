#pragma once

#include <algorithm>
#include <chrono>

#include "common/date_time.h"

namespace quorvane::agent {

constexpr uint32_t kSecondsPerMinute = 60;

// One reading of the clock in both its forms, taken once for a whole batch of frames.
struct Moment {
    explicit Moment(const Clock& clock) : seconds(static_cast<uint32_t>(clock.Now())), local(ToDateTime(seconds)) {}

    uint32_t seconds;
    DateTime local;
};

// By the real lengths of the months. 0 when the clock has been put back in between.
inline uint32_t SecondsBetween(const DateTime& from, const DateTime& to) {
    using namespace std::chrono;
    const auto point = [](const DateTime& time) {
        const sys_days date = year(time.year) / month(time.month) / day(time.day);
        return date + hours(time.hour) + minutes(time.minute) + seconds(time.second);
    };
    return static_cast<uint32_t>(std::clamp<int64_t>((point(to) - point(from)).count(), 0, UINT32_MAX));
}

constexpr uint32_t AtMostADay(uint64_t seconds) {
    constexpr uint64_t kSecondsPerDay = 86400;
    return static_cast<uint32_t>(std::min(seconds, kSecondsPerDay));
}

}  // namespace quorvane::agent
