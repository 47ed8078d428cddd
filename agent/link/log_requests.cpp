#include "agent/link/log_requests.h"

#include <algorithm>
#include <functional>

#include "protocol/record_codec.h"
#include "protocol/session_bodies.h"

namespace quorvane::agent {
namespace {

Bytes PartBody(const LogExcerpt& excerpt, uint32_t number) {
    return Encoded(EncodeLogPart, {excerpt.sizes.capacity, excerpt.sizes.held, number, excerpt.records});
}

// Records leave the log as they are fetched, each part only once it has been sent.
Answer GetLogs(EventLog& log, RequestContext& request) {
    const auto count = DecodeCountBody(request.body);
    if (!count) return Reply::IncorrectData;
    log.FlushLog();
    const uint32_t held = log.GetLogSizes().held;
    uint32_t wanted = *count == 0 ? held : std::min(*count, held);
    if (request.IsRepeat()) wanted = 0;
    request.MarkApplied();

    for (uint32_t number = 1;; ++number) {
        const auto excerpt = log.ReadOldest(std::min<uint32_t>(wanted, LogPart::kMaxRecords));
        if (!excerpt) return {Reply::LogReadError, PartBody({.sizes = log.GetLogSizes()}, number)};
        wanted -= static_cast<uint32_t>(excerpt->records.size());
        const bool last = wanted == 0 || excerpt->records.size() == excerpt->sizes.held;
        if (!request.send(last ? Reply::LastLog : Reply::NotLastLog, PartBody(*excerpt, number))) break;
        log.Remove(*excerpt);
        if (last) break;
    }
    return Answer::AlreadySent();
}

Answer ClearLog(EventLog& log, RequestContext& request) {
    if (!request.body.empty()) return Reply::IncorrectData;
    if (request.IsRepeat()) return Reply::Ok;
    if (!log.Clear()) return Reply::SaveError;
    request.MarkApplied();
    log.WriteLogEvent({.id = LogId::LogCleared, .manager = request.peer});
    return Reply::Ok;
}

}  // namespace

std::vector<RequestRoute> LogRoutes(EventLog& log) {
    return {
        {Request::GetLogs, Role::Commander, Facility::Agent, std::bind_front(GetLogs, std::ref(log))},
        {Request::ClearLog, Role::Commander, Facility::Agent, std::bind_front(ClearLog, std::ref(log))},
    };
}

}  // namespace quorvane::agent
