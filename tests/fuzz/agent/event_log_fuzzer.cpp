// A log file of any content is opened, read and written, and stays a ring that gives back what was put in last.

#include <cstdlib>
#include <fstream>

#include "agent/log/event_texts.h"
#include "agent/log/log_file.h"
#include "tests/support/scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvane;
    using namespace quorvane::agent;
    static const test::ScratchDir folder;
    std::ofstream(folder / "log") << AsText({data, size});
    std::optional<LogFile> log = LogFile::Open(folder / "log");
    if (!log) return 0;

    for (const LogRecord& record : log->ReadOldest(LogPart::kMaxRecords).value_or(std::vector<LogRecord>())) {
        LogEventText(record);
    }
    const LogRecord newest[] = {{.id = LogId::AgentStarted}};
    log->Append(newest);
    log->RemoveThrough(log->GetHeader().sequence - 1);
    const std::vector<LogRecord> left = log->ReadOldest(LogPart::kMaxRecords).value();
    if (left.size() != 1 || left[0].id != LogId::AgentStarted) std::abort();
    return 0;
}
