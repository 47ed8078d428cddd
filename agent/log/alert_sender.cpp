#include "agent/log/alert_sender.h"

#include <tuple>

#include <fmt/printf.h>

#include "agent/log/event_texts.h"
#include "common/tasks.h"
#include "common/trace.h"
#include "protocol/ip.h"

namespace quorvane::agent {
namespace {

constexpr size_t kMaxQueued = 100;
// Of those, the most that anyone may raise by what he sends: a flood of frames or of key requests raises as many
// alerts as it likes, and leaves the others, such as the watches' and the users', room for theirs.
constexpr size_t kMaxQueuedOfAnyone = 90;
constexpr size_t kLongestStrategyName = 8;

bool RaisedByAnyone(AlertId id) {
    using enum AlertId;
    constexpr AlertId kRaisedByAnyone[] = {RuleNotification,       ForbiddenTime,    Spoofing,
                                           ForbiddenWeekday,       OutsideTimeFrame, SynAttack,
                                           KeyExchangeFromStranger};
    return std::ranges::find(kRaisedByAnyone, id) != std::end(kRaisedByAnyone);
}

LogRecord AlertSentEvent(const AlertRecord& alert) {
    return {.id = LogId::AlertSent,
            .source = alert.source,
            .source_port = alert.source_port,
            .destination = alert.destination,
            .destination_port = alert.destination_port,
            .protocol = alert.protocol,
            .action = alert.action,
            .misc = fmt::underlying(alert.id),
            .name = alert.filter_name};
}

}  // namespace

void AlertSender::StartAlertSender(Delivery deliver) {
    const std::lock_guard lock(mutex_);
    enabled_ = true;
    recent_.Clear();
    thread_ = std::thread(&AlertSender::AlertSenderThread, this, std::move(deliver));
}

void AlertSender::StopAlertSender() {
    {
        const std::lock_guard lock(mutex_);
        enabled_ = false;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// One port in common makes a repeat, so that a scan raises one alert and not one for each port.
bool AlertSender::SameAlert(const AlertRecord& one, const AlertRecord& other) {
    const auto key = [](const AlertRecord& a) { return std::tie(a.source, a.destination, a.protocol, a.action, a.id); };
    const bool has_ports = one.protocol == kProtocolTcp || one.protocol == kProtocolUdp;
    return key(one) == key(other) &&
           (!has_ports || one.source_port == other.source_port || one.destination_port == other.destination_port);
}

bool AlertSender::QueueAlert(AlertRecord alert) {
    const std::lock_guard lock(mutex_);
    alert.time = our_time(clock_);
    if (!enabled_ || !HasRoomFor(alert.id) || !recent_.Admit(alert, repeat_window_)) return false;
    alert.filter_address = filter_address_;
    if (alert.action != AlertRecord::kUserAction) alert.filter_name = strategy_name_;
    queue_.push_back(std::move(alert));
    changed_.notify_one();
    return true;
}

bool AlertSender::HasRoomFor(AlertId id) const {
    if (queue_.size() >= kMaxQueued) return false;
    return !RaisedByAnyone(id) || std::ranges::count_if(queue_, [](const AlertRecord& queued) {
                                      return RaisedByAnyone(queued.id);
                                  }) < static_cast<std::ptrdiff_t>(kMaxQueuedOfAnyone);
}

void AlertSender::SetStrategyName(std::string_view name) {
    const std::lock_guard lock(mutex_);
    strategy_name_ = name.substr(0, kLongestStrategyName);
}

void AlertSender::SetRepeatWindow(uint16_t seconds) {
    const std::lock_guard lock(mutex_);
    repeat_window_ = seconds;
}

void AlertSender::ForgetRepeats() {
    const std::lock_guard lock(mutex_);
    recent_.Clear();
}

std::optional<AlertRecord> AlertSender::NextAlert() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !enabled_ || !queue_.empty(); });
    if (!enabled_) return std::nullopt;
    AlertRecord alert = std::move(queue_.front());
    queue_.pop_front();
    return alert;
}

void AlertSender::AlertSenderThread(const Delivery& deliver) {
    while (const auto alert = NextAlert()) {
        PrintDebug(Facility::Agent,
                   fmt::sprintf("ALERT (ID=%d): \"%s\"", fmt::underlying(alert->id), AlertText(*alert)));
        // Logged first, so that whoever has heard of an alert finds it in the log.
        log_.WriteLogEvent(AlertSentEvent(*alert));
        deliver(*alert);
    }
}

}  // namespace quorvane::agent
