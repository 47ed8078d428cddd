#pragma once

#include <filesystem>
#include <string_view>

namespace quorvane {

enum class Severity { Information, Warning, Error };

// The machine's event log: one line in the installation's log file and, for the default installation, in syslog.
void WriteSystemLog(Severity severity, std::string_view source, std::string_view text);

std::filesystem::path SystemLogFile();
std::filesystem::path OldSystemLogFile();  // where a full log goes to make room

}  // namespace quorvane
