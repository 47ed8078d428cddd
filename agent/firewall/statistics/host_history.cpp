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

void HostHistory::Append(const HostEntry& entry) {
    const std::lock_guard lock(mutex_);
    for (int day = kDays; day > 1; --day) {
        const std::filesystem::path older = InstalledFile(DayFileName(entry.address, day));
        std::error_code absent;
        RemoveFile(older);
        std::filesystem::rename(InstalledFile(DayFileName(entry.address, day - 1)), older, absent);
    }
    WriteInstalledFile(DayFileName(entry.address, 1), EncodeDayFile(entry));
}

std::optional<HostEntry> HostHistory::Read(uint32_t address, int day) const {
    const std::lock_guard lock(mutex_);
    const std::optional<Bytes> file = ReadFile(InstalledFile(DayFileName(address, day)));
    return file ? DecodeDayFile(*file) : std::nullopt;
}

}  // namespace quorvane::agent
