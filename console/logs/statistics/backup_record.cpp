#include "console/logs/statistics/backup_record.h"

#include <charconv>

#include <fmt/format.h>

#include "console/shell/window_layout.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

constexpr char kTimeKey[] = "BackupTime";
// Where the days are counted from while no backup has been made.
constexpr char kCountStartKey[] = "BackupCountStart";
constexpr char kNoBackup[] = "none yet";
constexpr char kDaysKey[] = "BackupDays";
constexpr uint16_t kDefaultDays = 20;
constexpr uint16_t kMostDays = 100;
constexpr int kYearsInCentury = 100;

constexpr std::string_view kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                            "July",    "August",   "September", "October", "November", "December"};

// 0 if there is none.
uint16_t LeadingNumber(std::string_view text) {
    text = Trim(text);
    uint16_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

struct StoredDate {
    std::string year;
    std::string month;
    std::string day;
};

StoredDate LoadDate(const ObjectStore& store, const char* key) {
    const std::string text = store.GetSetting(kSetupSection, key).value_or("");
    const std::vector<std::string_view> parts = Split(text, '.');
    const auto part = [&](size_t index) { return std::string(index < parts.size() ? parts[index] : ""); };
    return {part(0), part(1), part(2)};
}

std::string DateText(const DateTime& day) {
    return fmt::format("{}.{}.{:02}", day.year, day.month, day.day);
}

}  // namespace

std::string LoadBackupDays(const ObjectStore& store) {
    return store.GetSetting(kSetupSection, kDaysKey).value_or("");
}

Result SaveBackupDays(ObjectStore& store, std::string_view text) {
    return store.SetSetting(kSetupSection, kDaysKey, text);
}

std::optional<uint16_t> ParseBackupDays(std::string_view text) {
    const uint16_t days = LeadingNumber(text);
    return days >= 1 && days <= kMostDays ? std::optional(days) : std::nullopt;
}

Result SaveBackupTime(ObjectStore& store, const DateTime& day) {
    return store.SetSetting(kSetupSection, kTimeKey, DateText(day));
}

std::string LastBackupText(const ObjectStore& store) {
    if (!store.GetSetting(kSetupSection, kTimeKey)) return kNoBackup;
    const StoredDate last = LoadDate(store, kTimeKey);
    const uint16_t month = LeadingNumber(last.month);
    const bool named = month >= 1 && month <= std::size(kMonthNames);
    return fmt::format("{} {} {}", last.year, named ? kMonthNames[month - 1] : "", last.day);
}

bool CheckBackupDue(ObjectStore& store, const DateTime& today) {
    if (LoadBackupDays(store).empty()) SaveBackupDays(store, std::to_string(kDefaultDays));
    const char* from = store.GetSetting(kSetupSection, kTimeKey) ? kTimeKey : kCountStartKey;
    const StoredDate last = LoadDate(store, from);
    DateTime due{LeadingNumber(last.year), LeadingNumber(last.month), LeadingNumber(last.day)};
    const uint16_t days = ParseBackupDays(LoadBackupDays(store)).value_or(kDefaultDays);
    if (AddDateTime(due, {.day = days}) == AddResult::Done) return DateLessOrEqual(due, today);
    // Only a backup that was made is its date.
    store.SetSetting(kSetupSection, kCountStartKey, DateText(today));
    return false;
}

std::string DefaultBackupStem(const DateTime& day) {
    return fmt::format("{:02}{}{:02}.", day.year % kYearsInCentury, day.month, day.day);
}

std::filesystem::path BackupFileFor(std::filesystem::path stem) {
    if (stem.filename().native().find('.') == std::string::npos) stem += '.';
    return stem += "db";
}

}  // namespace quorvane::console
