#include "console/strategy/activity_time.h"

#include <ctime>
#include <string_view>

#include <fmt/format.h>

#include "platform/clock.h"

namespace quorvane::console {
namespace {

constexpr int kLastSecond = 59;
constexpr std::string_view kDayNames[kDaysOfWeek] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Daylight saving is that of the stamp's own date, so it reads back alike in every season.
uint32_t Stamp(TimeOfDay time, int second = 0) {
    std::tm moment{};
    moment.tm_year = 1995 - 1900;
    moment.tm_mday = 1;
    moment.tm_hour = time.hour;
    moment.tm_min = time.minute;
    moment.tm_sec = second;
    moment.tm_isdst = -1;
    return static_cast<uint32_t>(std::mktime(&moment));
}

TimeOfDay ReadStamp(uint32_t stamp, TimeOfDay unset) {
    if (stamp == 0) return unset;
    const std::tm moment = LocalTime(stamp);
    return {moment.tm_hour, moment.tm_min};
}

}  // namespace

ActivityTime ActivityTime::Always() {
    return {Stamp(kFirstMinute), Stamp(kLastMinute, kLastSecond), kEveryDay};
}

ActivityTime ActivityTime::Between(TimeOfDay start, TimeOfDay end, uint8_t days) {
    return {Stamp(start), Stamp(end), days};
}

TimeOfDay ActivityTime::Start() const {
    return ReadStamp(start, kFirstMinute);
}

TimeOfDay ActivityTime::End() const {
    return ReadStamp(end, kLastMinute);
}

std::string GetTimeText(const ActivityTime& time) {
    std::string days;
    for (int day = 0; day < kDaysOfWeek; ++day)
        if (time.AppliesOn(day)) days.append(kDayNames[day]).push_back(',');
    if (!days.empty()) days.back() = ' ';

    const TimeOfDay start = time.Start();
    const TimeOfDay end = time.End();
    return fmt::format("From {:02}:{:02} to {:02}:{:02}  {}", start.hour, start.minute, end.hour, end.minute, days);
}

}  // namespace quorvane::console
