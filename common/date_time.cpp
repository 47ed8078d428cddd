#include "common/date_time.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace quorvane {
namespace {

constexpr uint16_t kFirstYear = 1990;
constexpr int kMonthsInYear = 12;
constexpr int64_t kSecondsInDay = 86400;

auto DateOf(const DateTime& t) {
    return std::tuple(t.year, t.month, t.day);
}

auto TimeOf(const DateTime& t) {
    return std::tuple(t.hour, t.minute, t.second);
}

bool InRange(bool (*ordered)(const DateTime&, const DateTime&), const DateTime& x, const DateTime& low,
             const DateTime& high) {
    return &x != &low && &x != &high && &low != &high && ordered(low, x) && ordered(x, high);
}

int64_t NominalSeconds(const DateTime& t) {
    return (t.year * 365 + t.month * 30 + t.day) * kSecondsInDay + t.hour * 3600 + t.minute * 60 + t.second;
}

bool IsValid(const DateTime& t) {
    return t.second < 60 && t.minute < 60 && t.hour < 24 && t.year >= kFirstYear &&
           DaysInMonth(t.day, t.month, t.year) != 0;
}

bool Add(uint16_t& field, uint16_t amount) {
    if (field + amount > UINT16_MAX) return false;
    field += amount;
    return true;
}

bool AddWithCarry(uint16_t& field, uint16_t amount, uint16_t base, uint16_t& next_field) {
    if (!Add(field, amount)) return false;
    next_field += field / base;
    field %= base;
    return true;
}

void CarryMonths(DateTime& t) {
    t.year += (t.month - 1) / kMonthsInYear;
    t.month = (t.month - 1) % kMonthsInYear + 1;
}

}  // namespace

DateTime ToDateTime(std::time_t time) {
    const std::tm local = LocalTime(time);
    const auto field = [](int value) { return static_cast<uint16_t>(value); };
    return {field(local.tm_year + 1900), field(local.tm_mon + 1), field(local.tm_mday),
            field(local.tm_hour),        field(local.tm_min),     field(local.tm_sec)};
}

DateTime GetCurrentLocalTime(const Clock& clock) {
    return ToDateTime(clock.Now());
}

bool DateTimeLessOrEqual(const DateTime& a, const DateTime& b) {
    return std::pair(DateOf(a), TimeOf(a)) <= std::pair(DateOf(b), TimeOf(b));
}

bool DateLessOrEqual(const DateTime& a, const DateTime& b) {
    return DateOf(a) <= DateOf(b);
}

bool TimeLessOrEqual(const DateTime& a, const DateTime& b) {
    return TimeOf(a) <= TimeOf(b);
}

bool DateEqual(const DateTime& a, const DateTime& b) {
    return &a != &b && DateOf(a) == DateOf(b);
}

bool DateTimeInRange(const DateTime& x, const DateTime& low, const DateTime& high) {
    return InRange(DateTimeLessOrEqual, x, low, high);
}

bool DateInRange(const DateTime& x, const DateTime& low, const DateTime& high) {
    return InRange(DateLessOrEqual, x, low, high);
}

int32_t DateTimeDifference(const DateTime& a, const DateTime& b) {
    return static_cast<int32_t>(std::min<int64_t>(std::abs(NominalSeconds(a) - NominalSeconds(b)), INT32_MAX));
}

uint16_t DaysInMonth(uint16_t day, uint16_t month, uint16_t year) {
    constexpr uint16_t kDays[kMonthsInYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    constexpr uint16_t kFebruary = 2;
    if (month < 1 || month > kMonthsInYear) return 0;
    const uint16_t days = kDays[month - 1] + (month == kFebruary && year % 4 == 0 ? 1 : 0);
    return day <= days ? days : 0;
}

AddResult AddDateTime(DateTime& record, const DateTime& duration) {
    if (!IsValid(record)) return AddResult::InvalidRecord;
    if (!AddWithCarry(record.second, duration.second, 60, record.minute) ||
        !AddWithCarry(record.minute, duration.minute, 60, record.hour) ||
        !AddWithCarry(record.hour, duration.hour, 24, record.day) || !Add(record.day, duration.day)) {
        return AddResult::Overflow;
    }
    while (DaysInMonth(record.day, record.month, record.year) == 0) {
        record.day -= DaysInMonth(1, record.month, record.year);
        ++record.month;
        CarryMonths(record);
    }
    if (!Add(record.month, duration.month)) return AddResult::Overflow;
    CarryMonths(record);
    return AddResult::Done;
}

}  // namespace quorvane
