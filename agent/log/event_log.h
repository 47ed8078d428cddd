#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "agent/log/log_file.h"
#include "agent/log/repeat_ring.h"
#include "platform/clock.h"
#include "protocol/log_record.h"

namespace quorvane::agent {

struct LogSizes {
    uint32_t capacity = 0;
    uint32_t held = 0;
};

// The oldest records of the log, which stay there until they are known to have arrived.
struct LogExcerpt {
    LogSizes sizes;
    std::vector<LogRecord> records;
    uint32_t last_sequence = 0;
};

// The agent's numbered events, kept in "IN_QUORV.log". Any thread may use it.
class EventLog {
public:
    explicit EventLog(const Clock& clock) : clock_(clock) {}

    // Events written before the start wait for it. Without a usable file the agent goes on and events are dropped.
    bool StartEventLog();
    void StopEventLog();

    // `log.WriteLogEvent({.id = LogId::FwResumed, .manager = request.peer})`. The time is set here, and a repeat of an
    // event of the last two minutes is dropped.
    void WriteLogEvent(LogRecord record);

    // Puts the waiting records into the file.
    void FlushLog();

    LogSizes GetLogSizes() const;
    std::optional<LogExcerpt> ReadOldest(uint32_t count);
    void Remove(const LogExcerpt& excerpt);
    bool Clear();

private:
    static bool SameEvent(const LogRecord& one, const LogRecord& other);
    bool IsNewLogEvent(const LogRecord& record);
    void WritePending();

    const Clock& clock_;
    mutable std::mutex mutex_;
    std::optional<LogFile> file_;
    std::vector<LogRecord> pending_;
    RepeatRing<LogRecord, 50, SameEvent> recent_;
};

}  // namespace quorvane::agent
