#include "agent/firewall/suspicious_hosts.h"

#include <fmt/format.h>

#include "agent/firewall/frame_reports.h"
#include "agent/firewall/statistics/calendar.h"
#include "common/trace.h"
#include "platform/address.h"
#include "platform/text.h"

namespace quorvane::agent {
namespace {

constexpr std::string_view kTelnetRefusals[] = {"INVALID", "INCORRECT", "BAD", "SORRY", "FAILED"};

bool RefusesTelnetPassword(std::string_view payload) {
    const std::string text = UpperCase(payload.substr(0, FwEventRecord::kPayloadSize - 1));
    return std::ranges::any_of(kTelnetRefusals, [&](std::string_view word) { return text.find(word) != text.npos; });
}

// The words in which the trace reports the frame, if it is a refusal.
std::optional<std::string_view> Refusal(const FwEventRecord& record) {
    const uint16_t port = record.frame.source_port;
    const std::string_view payload = AsText(record.payload);
    if (port == kFtpPort && payload.starts_with("530")) return "Invalid FTP Password";
    if (port == kTelnetPort && RefusesTelnetPassword(payload)) return "Probably Invalid Telnet Password";
    return std::nullopt;
}

}  // namespace

bool SuspiciousHosts::FromLogInServer(const FrameInfo& frame) {
    return frame.protocol == kProtocolTcp && (frame.source_port == kFtpPort || frame.source_port == kTelnetPort);
}

void SuspiciousHosts::WatchLogIns(const FwEventRecord& record, uint32_t now) {
    const std::optional<std::string_view> refusal = FromLogInServer(record.frame) ? Refusal(record) : std::nullopt;
    if (!refusal) return;
    const SessionKey attempt = KeyOf(record.frame).Reversed();
    PrintDebug(Facility::Firewall, fmt::format("{} from {}.", *refusal, hostadtoa(attempt.source)));
    log_.WriteLogEvent(FrameEvent(LogId::InvalidPassword, attempt, record.action));
    CountInvalidPassword(attempt.source, now);
}

SuspiciousHosts::Host* SuspiciousHosts::FindOrAddSuspicious(uint32_t address) {
    return hosts_.size() < kMaxHosts || hosts_.contains(address) ? &hosts_[address] : nullptr;
}

bool SuspiciousHosts::Reaches(Tally& tally, uint32_t limit, uint32_t now) {
    if (tally.count == 0) tally.since = now;
    if (++tally.count < limit) return false;
    tally = {};
    return true;
}

void SuspiciousHosts::CountInvalidPassword(uint32_t address, uint32_t now) {
    const OffenceWatch& watch = settings_.passwords;
    Host* host = watch.enabled ? FindOrAddSuspicious(address) : nullptr;
    // The threshold is the number of failures that are still tolerated.
    if (host != nullptr && Reaches(host->passwords, watch.threshold + 1, now)) {
        sanctions_.Impose(kTooManyPasswords, address, watch.action, watch.suspend_minutes);
    }
}

void SuspiciousHosts::CountShortTelnetSession(uint32_t address, uint32_t now) {
    const OffenceWatch& watch = settings_.short_sessions;
    Host* host = FindOrAddSuspicious(address);
    if (host != nullptr && Reaches(host->short_sessions, watch.threshold, now)) {
        sanctions_.Impose(kTooManyShortSessions, address, watch.action, watch.suspend_minutes);
    }
}

void SuspiciousHosts::AgeSuspiciousHosts(uint32_t now) {
    const auto age = [now](Tally& tally, const OffenceWatch& watch) {
        if (now - tally.since >= watch.window_minutes * kSecondsPerMinute) tally = {};
    };
    for (auto& [address, host] : hosts_) {
        age(host.passwords, settings_.passwords);
        age(host.short_sessions, settings_.short_sessions);
    }
    std::erase_if(hosts_, [](const auto& entry) {
        return entry.second.passwords.count == 0 && entry.second.short_sessions.count == 0;
    });
}

}  // namespace quorvane::agent
