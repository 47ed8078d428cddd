#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "agent/log/event_log.h"
#include "agent/log/repeat_ring.h"
#include "protocol/alert_record.h"

namespace quorvane::agent {

// Takes alerts from any thread, drops repeats, and delivers and logs the rest on a thread of its own.
class AlertSender {
public:
    static constexpr uint16_t kDefaultRepeatWindow = 60;
    using Delivery = std::function<void(const AlertRecord&)>;

    AlertSender(EventLog& log, const Clock& clock, const std::atomic<uint32_t>& filter_address)
        : log_(log), clock_(clock), filter_address_(filter_address) {}
    ~AlertSender() { StopAlertSender(); }

    void StartAlertSender(Delivery deliver);
    void StopAlertSender();

    // Sets the alert's time, filter address and strategy name. False: a repeat, a full queue, or no sender.
    bool QueueAlert(AlertRecord alert);

    // The firewall keeps these two up to date.
    void SetStrategyName(std::string_view name);
    void SetRepeatWindow(uint16_t seconds);

    // For a new list of receivers, who have heard none of the earlier alerts.
    void ForgetRepeats();

private:
    static bool SameAlert(const AlertRecord& one, const AlertRecord& other);
    void AlertSenderThread(const Delivery& deliver);
    bool HasRoomFor(AlertId id) const;
    std::optional<AlertRecord> NextAlert();

    EventLog& log_;
    const Clock& clock_;
    const std::atomic<uint32_t>& filter_address_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool enabled_ = false;
    std::deque<AlertRecord> queue_;
    RepeatRing<AlertRecord, 20, SameAlert> recent_;
    uint16_t repeat_window_ = kDefaultRepeatWindow;
    std::string strategy_name_;
    std::thread thread_;
};

}  // namespace quorvane::agent
