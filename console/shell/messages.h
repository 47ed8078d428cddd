#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane::console {

// Where a report goes: into a message box with one of two icons, or, while tracing is on, into the error log.
enum class Report { Information, Stop, LogWarning, LogError };

// Tells the administrator something, from code that has no window. Any thread may call it.
void ReportMessage(Report how, std::string_view text);

// Tracing is on exactly when the second character of the command line is a D, as in "-d".
void SetTracingFromCommandLine(std::string_view command_line);
bool IsTracingOn();

// Starts the error log anew with the date and time. False for an empty path or a file that cannot be written.
bool OpenErrorLog(const std::filesystem::path& path);

// The refusal of a number outside its bounds.
std::string OutOfRangeText(std::string_view field, int64_t lowest, uint64_t highest);

}  // namespace quorvane::console
