#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace quorvane {

// A moment in local time, or a duration for AddDateTime.
struct DateTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;

    bool operator==(const DateTime&) const = default;
};

DateTime ToDateTime(std::time_t time);
DateTime GetCurrentLocalTime(const Clock& clock = SystemClock());

bool DateTimeLessOrEqual(const DateTime& a, const DateTime& b);
bool DateLessOrEqual(const DateTime& a, const DateTime& b);
bool TimeLessOrEqual(const DateTime& a, const DateTime& b);

// These three want distinct records: given the very same object twice, they answer false.
bool DateEqual(const DateTime& a, const DateTime& b);
bool DateTimeInRange(const DateTime& x, const DateTime& low, const DateTime& high);
bool DateInRange(const DateTime& x, const DateTime& low, const DateTime& high);

// Seconds apart, counting every month as 30 days and every year as 365.
int32_t DateTimeDifference(const DateTime& a, const DateTime& b);

// 0 when there is no such month or it has no such day. Every fourth year is a leap year.
uint16_t DaysInMonth(uint16_t day, uint16_t month, uint16_t year);

enum class AddResult : uint32_t { Done = 0, InvalidRecord = 101, Overflow = 102 };

// Adds seconds, minutes, hours, days and then months; the duration's years are not used. An overflow leaves the
// smaller units already added.
AddResult AddDateTime(DateTime& record, const DateTime& duration);

}  // namespace quorvane
