#include "agent/firewall/frame_processor.h"

#include "agent/firewall/frame_reports.h"

namespace quorvane::agent {
namespace {

// A wait ends as soon as the driver has events. A read without any only brings the table sizes and the card's address
// up to date, and many of those would be most of what an idle gateway does.
constexpr Milliseconds kLongestWait{1000};

// To all that follows, a frame that came or goes through a tunnel is an ordinary one.
void HideEncryption(FwEventRecord& record) {
    if (record.frame.direction == Direction::Deciphered) record.frame.direction = Direction::Inbound;
    record.action &= ~kActionEncrypt;
}

}  // namespace

void FrameProcessor::FW_MainFrameProcessor() {
    DriverQueueWaiter events(DriverQueue::FirewallEvents);
    while (services_.state.Running()) {
        events.Wait(kLongestWait, &services_.state.Stopping());
        ReadEvents();
    }
}

void FrameProcessor::ReadEvents() {
    std::optional<FwEventBuffer> buffer = driver_.ReadFwEvents();
    if (!buffer) return;
    services_.state.filter_address = buffer->local_address;
    if (!buffer->records.empty()) Process(buffer->records);
    const std::lock_guard lock(mutex_);
    table_sizes_ = {buffer->dynamic_rules, buffer->temporary_rules, buffer->strategy_rules, buffer->half_open_records};
}

void FrameProcessor::Process(std::span<FwEventRecord> records) {
    const FirewallState state = configuration_.Get();
    for (FwEventRecord& record : records) {
        HideEncryption(record);
        trace_.TraceFwEvent(record);
        if (record.IsFrame()) {
            // Its sender is not who it says: any answer would go to the host that it names.
            if (!record.IsForged()) hooks_.frame_seen(record);
            FwEventToAlerts(record, state);
        } else if (record.IsHalfOpenReport() && record.reason == kHalfOpenReset) {
            ReportReset(record, state.half_open);
        }
    }
    monitor_.Watch(records);
    Count(records);
}

void FrameProcessor::FwEventToAlerts(const FwEventRecord& record, const FirewallState& state) const {
    // Passed frames are logged by the session.
    if ((record.action & kActionLog) && !(record.action & kActionPass)) {
        services_.log.WriteLogEvent(FrameEvent(LogId::FrameByAction, record.frame, record.action));
    }
    const std::pair<AlertId, bool> alerts[] = {
        {AlertId::RuleNotification, record.action & kActionAlert},
        {AlertId::Spoofing, (record.reason & kReasonSpoofed) && state.params.anti_spoofing},
        {AlertId::ForbiddenTime, (record.reason & kReasonTimeWindow) && state.settings.time_window_alert},
        {AlertId::ForbiddenWeekday, record.reason & kReasonWeekday},
    };
    for (const auto& [id, due] : alerts) {
        if (due) services_.alerts.QueueAlert(FrameAlert(id, record.frame, record.action));
    }
}

void FrameProcessor::ReportReset(const FwEventRecord& record, const HalfOpenSettings& settings) const {
    FrameInfo frame = record.frame;
    frame.protocol = kProtocolTcp;
    if (settings.log_resets) services_.log.WriteLogEvent(FrameEvent(LogId::SynAttack, frame, 0));
    if (settings.alert_resets) services_.alerts.QueueAlert(FrameAlert(AlertId::SynAttack, frame, kActionPass));
}

void FrameProcessor::Count(std::span<const FwEventRecord> records) {
    const std::lock_guard lock(mutex_);
    for (const FwEventRecord& record : records) {
        if (!record.IsFrame()) continue;
        for (FrameTotals* totals : {&totals_, &recent_}) {
            ++totals->read;
            if (record.action & kActionPass) ++totals->passed;
            if (record.action & kActionIgnore) ++totals->dropped;
            if (record.action & kActionReject) ++totals->rejected;
        }
    }
}

FrameTotals FrameProcessor::Totals() const {
    const std::lock_guard lock(mutex_);
    return totals_;
}

FrameTotals FrameProcessor::TakeRecentTotals() {
    const std::lock_guard lock(mutex_);
    return std::exchange(recent_, {});
}

DriverTableSizes FrameProcessor::TableSizes() const {
    const std::lock_guard lock(mutex_);
    return table_sizes_;
}

}  // namespace quorvane::agent
