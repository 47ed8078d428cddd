#include "agent/log/event_log.h"

#include <algorithm>
#include <tuple>

#include <fmt/printf.h>

#include "agent/log/event_texts.h"
#include "common/install_directory.h"
#include "common/tasks.h"
#include "common/trace.h"
#include "platform/files.h"

namespace quorvane::agent {
namespace {

constexpr std::string_view kFileName = "IN_QUORV.log";
constexpr size_t kMaxPending = 20;
constexpr uint32_t kRepeatWindow = 120;

// What the agent or a manager does is logged every time; what traffic causes may come in floods.
constexpr std::pair<LogId, LogId> kAlwaysLogged[] = {
    {LogId::AgentStarted, LogId::ManagerLogIn},
    {LogId::FwStrategyLoaded, LogId::TempRuleLoadFailed},
    {LogId::FwCountersCleared, LogId::FwCountersCleared},
    {LogId::LogCleared, LogId::NewCryptionKey},
    {LogId::BecameCommander, LogId::CommanderPasswordChanged},
    {LogId::NatStrategyActivated, LogId::NatStrategyActivationFailed},
    {LogId::NatCountersCleared, LogId::NatStrategyLoadFailed},
    {LogId::SynActivated, LogId::SynActivationFailed},
    {LogId::UserRuleActivated, LogId::UserInvited},
};

bool IsAlwaysLogged(LogId id) {
    return std::ranges::any_of(kAlwaysLogged, [id](auto range) { return range.first <= id && id <= range.second; });
}

std::optional<LogFile> OpenOrCreate(const std::filesystem::path& path) {
    if (!FileExists(path)) {
        PrintInfo(fmt::sprintf("LOG-file \"%s\" not found; creating the new one...", path.string()));
        if (!LogFile::Create(path)) PrintInfo("\tSorry: can't create LOG-file!");
    }
    std::optional<LogFile> file = LogFile::Open(path);
    if (!file) {
        PrintInfo(fmt::sprintf("Can't open LOG-file \"%s\"", kFileName));
        PrintInfo("_##_\tSystem will work without LOG-functions  _##_");
    }
    return file;
}

}  // namespace

bool EventLog::StartEventLog() {
    const auto path = MakeFullFileName(kFileName);
    if (!path) return false;
    const std::lock_guard lock(mutex_);
    file_ = OpenOrCreate(*path);
    return true;
}

void EventLog::StopEventLog() {
    const std::lock_guard lock(mutex_);
    WritePending();
    file_.reset();
}

bool EventLog::SameEvent(const LogRecord& one, const LogRecord& other) {
    const auto frame = [](const LogRecord& r) { return std::tie(r.id, r.source, r.destination, r.action); };
    const auto details = [](const LogRecord& r) {
        return std::tie(r.source_range, r.source_port, r.source_port_range, r.destination_range, r.destination_port,
                        r.destination_port_range, r.protocol, r.misc, r.manager, r.name);
    };
    return frame(one) == frame(other) && (one.id == LogId::FrameByAction || details(one) == details(other));
}

bool EventLog::IsNewLogEvent(const LogRecord& record) {
    return record.id != LogId::None && (IsAlwaysLogged(record.id) || recent_.Admit(record, kRepeatWindow));
}

void EventLog::WriteLogEvent(LogRecord record) {
    {
        const std::lock_guard lock(mutex_);
        record.time = our_time(clock_);
        if (!IsNewLogEvent(record)) return;
        if (pending_.size() == kMaxPending) WritePending();
        if (pending_.size() == kMaxPending) pending_.pop_back();
        pending_.push_back(record);
    }
    if (!IsDebugged(Facility::Agent)) return;
    PrintDebug(Facility::Agent, fmt::sprintf("Log (ID=%d): \"%s\"", fmt::underlying(record.id), LogEventText(record)));
}

void EventLog::WritePending() {
    if (file_ && !pending_.empty() && file_->Append(pending_)) pending_.clear();
}

void EventLog::FlushLog() {
    const std::lock_guard lock(mutex_);
    WritePending();
}

LogSizes EventLog::GetLogSizes() const {
    const std::lock_guard lock(mutex_);
    return file_ ? LogSizes{file_->GetHeader().capacity, file_->GetHeader().held} : LogSizes{};
}

std::optional<LogExcerpt> EventLog::ReadOldest(uint32_t count) {
    const std::lock_guard lock(mutex_);
    if (!file_) return LogExcerpt{};
    auto records = file_->ReadOldest(count);
    if (!records) return std::nullopt;
    const LogFile::Header& header = file_->GetHeader();
    const uint32_t left = header.held - static_cast<uint32_t>(records->size());
    return LogExcerpt{{header.capacity, header.held}, std::move(*records), header.sequence - left};
}

void EventLog::Remove(const LogExcerpt& excerpt) {
    const std::lock_guard lock(mutex_);
    if (file_) file_->RemoveThrough(excerpt.last_sequence);
}

bool EventLog::Clear() {
    const std::lock_guard lock(mutex_);
    if (file_ && !file_->Clear()) return false;
    pending_.clear();
    return true;
}

}  // namespace quorvane::agent
