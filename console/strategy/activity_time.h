#pragma once

#include <cstdint>
#include <string>

#include "protocol/fw_rule.h"

namespace quorvane::console {

inline constexpr int kDaysOfWeek = 7;

struct TimeOfDay {
    int hour = 0;
    int minute = 0;

    bool operator==(const TimeOfDay&) const = default;
};

inline constexpr TimeOfDay kFirstMinute{0, 0};
inline constexpr TimeOfDay kLastMinute{23, 59};

// When a rule applies. Start and end are moments of 1 January 1995 of which only the local hour and minute count; a
// start after the end is a window that runs overnight.
struct ActivityTime {
    uint32_t start = 0;  // 0 stands for the start of the day
    uint32_t end = 0;    // 0 stands for its end
    uint8_t days = kEveryDay;

    static ActivityTime Always();
    static ActivityTime Between(TimeOfDay start, TimeOfDay end, uint8_t days = kEveryDay);

    TimeOfDay Start() const;
    TimeOfDay End() const;
    // Sunday is day 0.
    bool AppliesOn(int day) const { return (days >> day & 1) != 0; }

    bool operator==(const ActivityTime&) const = default;
};

// "From 08:00 to 17:30  Mon,Tue ".
std::string GetTimeText(const ActivityTime& time);

}  // namespace quorvane::console
