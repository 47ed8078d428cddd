#include "agent/firewall/traffic_monitor.h"

#include "agent/core/installed_file.h"
#include "agent/firewall/frame_reports.h"

namespace quorvane::agent {
namespace {

constexpr std::string_view kStatisticsFile = "STATSTCS.BIN";

}  // namespace

void TrafficMonitor::SetSettings(const FirewallSettings& settings) {
    const std::lock_guard lock(mutex_);
    settings_ = settings;
}

void TrafficMonitor::SetMonitoredNetworks(std::span<const IpNetwork> networks) {
    const std::lock_guard lock(mutex_);
    networks_.Restore({});
    for (const IpNetwork& network : networks) networks_.AddMonitoredNetwork(network);
}

void TrafficMonitor::SetLimitedHosts(std::span<const LimitedHost> hosts) {
    const std::lock_guard lock(mutex_);
    limited_.Restore({});
    for (const LimitedHost& host : hosts) limited_.AddLimitedHost(host);
}

WatchLists TrafficMonitor::Lists() const {
    const std::lock_guard lock(mutex_);
    return {limited_.Entries(), networks_.Entries()};
}

void TrafficMonitor::Restore(const WatchLists& lists) {
    const std::lock_guard lock(mutex_);
    limited_.Restore(lists.limited_hosts);
    networks_.Restore(lists.monitored_networks);
}

void TrafficMonitor::Watch(std::span<const FwEventRecord> records) {
    const std::lock_guard lock(mutex_);
    const Moment now(services_.clock);
    for (const FwEventRecord& record : records) WatchRecord(record, now);
}

void TrafficMonitor::WatchRecord(const FwEventRecord& record, const Moment& now) {
    if (record.IsHalfOpenReport()) {
        if (record.reason == kHalfOpenReset) sessions_.SessionEvent(SessionMode::Ended, record, now);
    } else if (record.IsRuleReport()) {
        if (record.type == kDynamicRuleMade) sessions_.SessionEvent(SessionMode::RuleMade, record, now);
        if (record.type == kDynamicRuleExpired) sessions_.SessionEvent(SessionMode::Ended, record, now);
    } else if (record.action & kActionPass) {
        // Asked before the frame is counted, as a refusal may close its connection.
        const bool log_in_reply = SuspiciousHosts::FromLogInServer(record.frame) && sessions_.AnswersCall(record);
        limited_.LimitedHostsWatch(record.frame, now.seconds);
        sessions_.SessionEvent(SessionMode::Frame, record, now);
        FrameStatistics(record, now, log_in_reply);
    }
}

void TrafficMonitor::FrameStatistics(const FwEventRecord& record, const Moment& now, bool log_in_reply) {
    const bool source_counted = CountSide(record, FrameSide::Source, now.local);
    const bool destination_counted = CountSide(record, FrameSide::Destination, now.local);
    if ((source_counted || destination_counted) && log_in_reply) suspicious_.WatchLogIns(record, now.seconds);
}

bool TrafficMonitor::CountSide(const FwEventRecord& record, FrameSide side, const DateTime& now) {
    const FrameInfo& frame = record.frame;
    const auto [address, peer] = side == FrameSide::Source ? std::pair(frame.source, frame.destination)
                                                           : std::pair(frame.destination, frame.source);
    if (!networks_.FindMonitoredNetwork(address)) return false;
    MonitoredHost& host = *hosts_.FindOrAdd(address, now, peer);
    host.CountFrame(side, frame.total_length, now);
    if (host.LearnTimeFrame(now, settings_.time_frame_tolerance) && settings_.time_frame_alert) {
        services_.alerts.QueueAlert(FrameAlert(AlertId::OutsideTimeFrame, frame, record.action));
    }
    return true;
}

void TrafficMonitor::Age() {
    const std::lock_guard lock(mutex_);
    const Moment now(services_.clock);
    suspicious_.AgeSuspiciousHosts(now.seconds);
    tracks_.Expire(now.local);
}

void TrafficMonitor::EndIdleSessions(uint32_t idle_seconds) {
    const std::lock_guard lock(mutex_);
    sessions_.EndIdleSessions(idle_seconds, Moment(services_.clock));
}

void TrafficMonitor::ClearSessions() {
    const std::lock_guard lock(mutex_);
    sessions_.ClearSessions(Moment(services_.clock));
}

void TrafficMonitor::ForgetRuleIds() {
    const std::lock_guard lock(mutex_);
    sessions_.ForgetRuleIds();
}

std::vector<SessionItem> TrafficMonitor::Sessions() const {
    const std::lock_guard lock(mutex_);
    return sessions_.List(networks_, Moment(services_.clock));
}

std::vector<ConnectionRecord> TrafficMonitor::Connections() {
    const std::lock_guard lock(mutex_);
    return tracks_.List(GetCurrentLocalTime(services_.clock));
}

std::vector<uint32_t> TrafficMonitor::HostAddresses() const {
    const std::lock_guard lock(mutex_);
    return hosts_.Addresses();
}

std::optional<HostEntry> TrafficMonitor::Host(uint32_t address) const {
    const std::lock_guard lock(mutex_);
    return hosts_.Snapshot(address);
}

size_t TrafficMonitor::SuspiciousCount() const {
    const std::lock_guard lock(mutex_);
    return suspicious_.Count();
}

void TrafficMonitor::LoadStatistics() {
    const std::optional<Bytes> file = ReadFile(InstalledFile(kStatisticsFile));
    if (!file) return;
    const std::lock_guard lock(mutex_);
    hosts_.Restore(Field(DecodeStatisticsFile(*file)));
}

void TrafficMonitor::SaveStatistics() {
    std::unique_lock lock(mutex_);
    const std::optional<Bytes> file = hosts_.Encode();
    lock.unlock();  // frames must not wait for the disk
    if (file) WriteInstalledFile(kStatisticsFile, *file);
}

}  // namespace quorvane::agent
