#pragma once

#include <functional>
#include <string>
#include <thread>

#include <QObject>

#include "console/logs/statistics/collector_link.h"
#include "console/logs/statistics/statistics_writer.h"

namespace quorvane::console {

struct CollectorParams {
    Endpoint agent;
    std::string key;
    DateTime stamps;
    DateTime agent_time;
    uint32_t receive_minutes = 0;
    Milliseconds timeout{};
};

struct CollectorEvent {
    // Neither of the last two comes from a collector that could not log in, or that was stopped.
    enum class Kind { Begun, Progress, Failed, Finished };

    Kind kind;
    uint32_t frames = 0;   // Progress: received so far
    DateTime stamps = {};  // Finished: all up to this minute is stored
};

// One collection, on a thread of its own: the hosts' summaries for the day of the stamps, then the connections of
// the period that begins at the stamps. Destroying it ends the thread and drops the events still on their way.
class ConnectionsCollector : public QObject {
public:
    // Called from the event loop of the thread that made the collector.
    using Handler = std::function<void(const CollectorEvent& event)>;

    ConnectionsCollector(CollectorParams params, StatisticsWriter writer, Handler handler);
    ~ConnectionsCollector() override;

    // Until its last event has been handled.
    bool IsBusy() const { return busy_; }

private:
    void ConnectionsCollectorThread();
    void Collect(CollectorLink& link);
    bool StoreReplies(CollectorLink& link, size_t entry_size);
    bool StoreEntries(ByteView body, size_t entry_size) const;
    void Post(CollectorEvent event);

    const CollectorParams params_;
    const StatisticsWriter writer_;
    const Handler handler_;
    Wakeup stop_;
    uint32_t frames_ = 0;
    bool busy_ = true;
    std::thread thread_;
};

}  // namespace quorvane::console
