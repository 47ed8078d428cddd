#include "platform/system_log.h"

#include <syslog.h>

#include <algorithm>

#include <fmt/chrono.h>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "platform/text.h"

namespace quorvane {
namespace {

// Past this the file makes way for a new one, so that a flood of alerts cannot fill the disk.
constexpr uintmax_t kLargestLog = 4 << 20;

struct SeverityInfo {
    const char* name;
    int syslog_level;
};
constexpr SeverityInfo kSeverities[] = {{"information", LOG_INFO}, {"warning", LOG_WARNING}, {"error", LOG_ERR}};

}  // namespace

std::filesystem::path SystemLogFile() {
    return InstallRoot() / "events.log";
}

std::filesystem::path OldSystemLogFile() {
    return InstallRoot() / "events.log.old";
}

void WriteSystemLog(Severity severity, std::string_view source, std::string_view text) {
    const SeverityInfo& info = kSeverities[static_cast<size_t>(severity)];
    std::string message = fmt::format("{}: {}", source, Trim(text));
    // Texts may quote the network, which must not be able to start a line of its own.
    std::ranges::replace_if(
        message, [](unsigned char c) { return c < ' '; }, ' ');

    const std::filesystem::path file = SystemLogFile();
    std::error_code error;
    if (std::filesystem::file_size(file, error) > kLargestLog && !error) {
        std::filesystem::rename(file, OldSystemLogFile(), error);
    }
    AppendToFile(file, AsBytes(fmt::format("{:%F %T} {} {}\n", LocalTime(SystemClock().Now()), info.name, message)),
                 FileAccess::OwnerOnly);
    if (IsDefaultInstallRoot()) syslog(LOG_DAEMON | info.syslog_level, "%s", message.c_str());
}

}  // namespace quorvane
