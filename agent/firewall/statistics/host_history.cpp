#include "agent/firewall/statistics/host_history.h"

#include <filesystem>

#include <fmt/format.h>

#include "agent/core/installed_file.h"
#include "platform/files.h"

namespace quorvane::agent {
namespace {

std::string DayFileName(uint32_t address, int day) {
    return fmt::format("{:X}.{:X}", address, day);
}

}  // namespace

// The entry that "STATSTCS.BIN" brings back after a crash may hold a day that its roll wrote already: that day is
// not written again, and stays as the later of the two copies saw it. The shift stops at the first missing day, so
// that a shift that a crash broke off is completed, not made twice.
void HostHistory::Append(const HostEntry& entry) {
    const std::lock_guard lock(mutex_);
    const auto file = [&](int day) { return InstalledFile(DayFileName(entry.address, day)); };
    const std::optional<Bytes> newest = ReadFile(file(1));
    const std::optional<HostEntry> written = newest ? DecodeDayFile(*newest) : std::nullopt;
    if (written && DateEqual(written->day.day, entry.day.day)) {
        if (DateTimeLessOrEqual(entry.day.last_frame, written->day.last_frame)) return;
    } else {
        int free_day = 1;
        while (free_day < kDays && FileExists(file(free_day))) ++free_day;
        if (free_day == kDays) RemoveFile(file(kDays));
        for (int day = free_day; day > 1; --day) {
            std::error_code absent;
            std::filesystem::rename(file(day - 1), file(day), absent);
        }
    }
    WriteInstalledFile(DayFileName(entry.address, 1), EncodeDayFile(entry));
}

std::optional<HostEntry> HostHistory::Read(uint32_t address, int day) const {
    const std::lock_guard lock(mutex_);
    const std::optional<Bytes> file = ReadFile(InstalledFile(DayFileName(address, day)));
    return file ? DecodeDayFile(*file) : std::nullopt;
}

}  // namespace quorvane::agent
