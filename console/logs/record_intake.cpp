#include "console/logs/record_intake.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorvane::console {
namespace {

void Decode(const Message& message, std::vector<Received<AlertRecord>>& alerts) {
    ByteReader in(message.body);
    if (std::optional<AlertRecord> alert = DecodeAlertRecord(in))
        alerts.push_back({*alert, {message.header.request_id, alert->time}});
}

void Decode(const Message& message, std::vector<Received<LogRecord>>& logs) {
    ByteReader in(message.body);
    for (const LogRecord& log : SalvageLogPart(in).records)
        if (Accept(log)) logs.push_back({log, {log.sequence, log.time}});
}

}  // namespace

template <typename Record>
std::vector<Received<Record>> ReadRecords(const Message& message, const Clock& clock) {
    std::vector<Received<Record>> records;
    Decode(message, records);
    const uint32_t clock_offset = static_cast<uint32_t>(clock.Now()) - message.header.time_stamp;
    for (Received<Record>& received : records) received.record.time += clock_offset;
    return records;
}

template <typename Record>
RecordIntake<Record>::RecordIntake(const CRecordTable<Record>& table, const RecordPresenter& presenter,
                                   std::function<void()> on_arrivals)
    : table_(table), presenter_(presenter), on_arrivals_(std::move(on_arrivals)), thread_([this] { Run(); }) {}

template <typename Record>
RecordIntake<Record>::~RecordIntake() {
    {
        const std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    work_.notify_one();
    thread_.join();
}

template <typename Record>
void RecordIntake<Record>::Add(const std::string& agent, const std::vector<Received<Record>>& records) {
    const std::lock_guard guard(mutex_);
    for (const auto& [record, origin] : records) waiting_.push_back({{.agent = agent, .record = record}, origin});
    work_.notify_one();
}

template <typename Record>
std::vector<Arrival> RecordIntake<Record>::TakeArrivals() {
    const std::lock_guard guard(mutex_);
    return std::exchange(arrivals_, {});
}

template <typename Record>
void RecordIntake<Record>::Run() {
    for (std::vector<Waiting> batch; !(batch = WaitForRecords()).empty();) {
        // The numbers go on from the records of earlier runs.
        int64_t rows = last_number_ == 0 ? table_.Count() : 0;
        const std::optional<std::vector<Insertion>> together = table_.InsertTogether(batch);
        for (size_t i = 0; i < batch.size(); ++i) {
            Stored<Record>& stored = batch[i].stored;
            const Insertion insertion =
                together ? together->at(i) : table_.InsertOnce(stored.agent, stored.record, batch[i].origin);
            stored.id = insertion.id;
            if (insertion.id != kNotStored && !insertion.earlier) ++rows;
            if (!Deliver({stored.id, insertion.earlier,
                          Accept(stored.record) ? std::optional(MakeRow(stored, rows)) : std::nullopt}))
                break;
        }
    }
}

template <typename Record>
std::vector<typename RecordIntake<Record>::Waiting> RecordIntake<Record>::WaitForRecords() {
    std::unique_lock guard(mutex_);
    work_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
    const size_t count = std::min(waiting_.size(), kBatch);
    std::vector<Waiting> batch(std::make_move_iterator(waiting_.begin()),
                               std::make_move_iterator(waiting_.begin() + static_cast<ptrdiff_t>(count)));
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<ptrdiff_t>(count));
    return batch;
}

template <typename Record>
GridRow RecordIntake<Record>::MakeRow(const Stored<Record>& stored, int64_t rows) {
    last_number_ = last_number_ == 0 ? std::max<int64_t>(rows, 1) : last_number_ + 1;
    GridRow row = presenter_.ShowRecord(stored);
    row.number = last_number_;
    return row;
}

template <typename Record>
bool RecordIntake<Record>::Deliver(Arrival arrival) {
    std::unique_lock guard(mutex_);
    if (stopping_) {
        // Each further record would wait out the lock's time-out, and the console would never end.
        if (arrival.id != kNotStored) return true;
        waiting_.clear();
        return false;
    }
    arrivals_.push_back(std::move(arrival));
    const bool first = arrivals_.size() == 1;
    guard.unlock();
    if (first) on_arrivals_();
    return true;
}

template std::vector<Received<AlertRecord>> ReadRecords(const Message&, const Clock&);
template std::vector<Received<LogRecord>> ReadRecords(const Message&, const Clock&);
template class RecordIntake<AlertRecord>;
template class RecordIntake<LogRecord>;

}  // namespace quorvane::console
