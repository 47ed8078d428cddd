#include "console/logs/record_intake.h"

#include <utility>

namespace quorvane::console {
namespace {

void Decode(ByteReader& in, std::vector<AlertRecord>& alerts) {
    if (std::optional<AlertRecord> alert = DecodeAlertRecord(in)) alerts.push_back(std::move(*alert));
}

void Decode(ByteReader& in, std::vector<LogRecord>& logs) {
    logs = SalvageLogPart(in).records;
    std::erase_if(logs, [](const LogRecord& log) { return !Accept(log); });
}

}  // namespace

template <typename Record>
std::vector<Record> ReadRecords(ByteView body, uint32_t agent_time, const Clock& clock) {
    ByteReader in(body);
    std::vector<Record> records;
    Decode(in, records);
    const uint32_t clock_offset = static_cast<uint32_t>(clock.Now()) - agent_time;
    for (Record& record : records) record.time += clock_offset;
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
void RecordIntake<Record>::Add(const std::string& agent, const std::vector<Record>& records) {
    const std::lock_guard guard(mutex_);
    for (const Record& record : records) waiting_.push_back({.agent = agent, .record = record});
    work_.notify_one();
}

template <typename Record>
std::vector<Arrival> RecordIntake<Record>::TakeArrivals() {
    const std::lock_guard guard(mutex_);
    return std::exchange(arrivals_, {});
}

template <typename Record>
void RecordIntake<Record>::Run() {
    while (std::optional<Stored<Record>> next = WaitForRecord()) {
        next->id = table_.Insert(next->agent, next->record);
        Deliver({next->id, Accept(next->record) ? std::optional(MakeRow(*next)) : std::nullopt});
    }
}

template <typename Record>
std::optional<Stored<Record>> RecordIntake<Record>::WaitForRecord() {
    std::unique_lock guard(mutex_);
    work_.wait(guard, [this] { return stopping_ || !waiting_.empty(); });
    if (waiting_.empty()) return std::nullopt;
    Stored<Record> next = std::move(waiting_.front());
    waiting_.pop_front();
    return next;
}

template <typename Record>
GridRow RecordIntake<Record>::MakeRow(const Stored<Record>& stored) {
    // The numbers go on from the records of earlier runs.
    last_number_ = last_number_ == 0 ? std::max<int64_t>(table_.Count(), 1) : last_number_ + 1;
    GridRow row = presenter_.ShowRecord(stored);
    row.number = last_number_;
    return row;
}

template <typename Record>
void RecordIntake<Record>::Deliver(Arrival arrival) {
    std::unique_lock guard(mutex_);
    if (stopping_) {
        // Each further record would wait out the lock's time-out, and the console would never end.
        if (arrival.id == kNotStored) waiting_.clear();
        return;
    }
    arrivals_.push_back(std::move(arrival));
    const bool first = arrivals_.size() == 1;
    guard.unlock();
    if (first) on_arrivals_();
}

template std::vector<AlertRecord> ReadRecords(ByteView, uint32_t, const Clock&);
template std::vector<LogRecord> ReadRecords(ByteView, uint32_t, const Clock&);
template class RecordIntake<AlertRecord>;
template class RecordIntake<LogRecord>;

}  // namespace quorvane::console
