#include "console/shell/messages.h"

#include <fstream>
#include <mutex>

#include <QDateTime>
#include <fmt/printf.h>

#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr size_t kMaxReportLength = 1024;
constexpr size_t kMaxLoggedLength = 500;

// Reports come from everywhere in the program, so there is one of these for the process.
struct Reporter {
    std::mutex mutex;
    bool tracing = false;
    std::filesystem::path log_path;
    uint16_t logged_reports = 0;
};

Reporter& TheReporter() {
    static Reporter reporter;
    return reporter;
}

void AppendErrorLog(std::string_view kind, std::string_view text) {
    Reporter& reporter = TheReporter();
    const std::scoped_lock lock(reporter.mutex);
    ++reporter.logged_reports;
    if (!reporter.tracing || reporter.log_path.empty()) return;
    std::ofstream(reporter.log_path, std::ios::app)
        << fmt::format("{}\t\t{}\t\t\t\t{}\t\t\n", kind, text.substr(0, kMaxLoggedLength), reporter.logged_reports);
}

}  // namespace

void ReportMessage(Report how, std::string_view text) {
    const std::string shown(text.substr(0, kMaxReportLength));
    switch (how) {
        case Report::Information: return ShowInformation(shown);
        case Report::Stop: return ShowError(shown);
        case Report::LogWarning: return AppendErrorLog("Warning", text);
        case Report::LogError: return AppendErrorLog("Error", text);
    }
}

void SetTracingFromCommandLine(std::string_view command_line) {
    const std::scoped_lock lock(TheReporter().mutex);
    TheReporter().tracing = command_line.size() > 1 && (command_line[1] == 'd' || command_line[1] == 'D');
}

bool IsTracingOn() {
    const std::scoped_lock lock(TheReporter().mutex);
    return TheReporter().tracing;
}

bool OpenErrorLog(const std::filesystem::path& path) {
    const std::scoped_lock lock(TheReporter().mutex);
    TheReporter().log_path = path;
    TheReporter().logged_reports = 0;
    if (path.empty()) return false;
    std::ofstream log(path);
    log << QDateTime::currentDateTime().toString("'Date:'d/M/yyyy' , Time:'H:m:s").toStdString() << std::endl;
    return log.good();
}

std::string OutOfRangeText(std::string_view field, int64_t lowest, uint64_t highest) {
    return fmt::sprintf("The  \" %s \"  value must be \nin range of  %ld  through  %lu ", field, lowest, highest);
}

}  // namespace quorvane::console
