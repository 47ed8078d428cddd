#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "console/logs/database/record_table.h"
#include "console/logs/record_presenter.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "protocol/envelope.h"

namespace quorvane::console {

template <typename Record>
struct Received {
    Record record;
    Origin origin;
};

// The records of an agent's message that are to be stored, their times moved to the console's clock. Only records
// that lie wholly within the body count. Every alert is stored; of a log, only the kinds that the grid shows. An alert
// is numbered by its frame, a log record by itself.
template <typename Record>
std::vector<Received<Record>> ReadRecords(const Message& message, const Clock& clock);

// What has become of a record.
struct Arrival {
    RecordId id = kNotStored;
    bool earlier = false;        // another console had stored it
    std::optional<GridRow> row;  // none for a kind that the grid does not show
};

// Stores records in the order of their coming and makes their rows, on a thread of its own: neither a flood of alerts
// nor a locked database holds up the windows.
template <typename Record>
class RecordIntake {
public:
    // `on_arrivals` is called on the intake's thread when TakeArrivals has something new to give.
    RecordIntake(const CRecordTable<Record>& table, const RecordPresenter& presenter,
                 std::function<void()> on_arrivals);
    // Stores what is still waiting, unless the database refuses it.
    ~RecordIntake();

    void Add(const std::string& agent, const std::vector<Received<Record>>& records);
    std::vector<Arrival> TakeArrivals();

private:
    void Run();
    using Waiting = Arriving<Record>;

    // Those that came together, up to a batch; none once the intake stops and nothing waits.
    std::vector<Waiting> WaitForRecords();
    // The first row's number is the table's count of rows, as it stands with this record.
    GridRow MakeRow(const Stored<Record>& stored, int64_t rows);
    // False when the intake stops and gives up what waits.
    bool Deliver(Arrival arrival);

    const CRecordTable<Record>& table_;
    const RecordPresenter& presenter_;
    const std::function<void()> on_arrivals_;
    // Records that came together are stored together, and shown once all of them are.
    static constexpr size_t kBatch = 64;
    int64_t last_number_ = 0;

    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<Waiting> waiting_;
    std::vector<Arrival> arrivals_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quorvane::console
