#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <vector>

namespace quorvane::driver {

// A fixed pool of records with its first-in first-out queue.
template <typename Record, size_t Capacity>
class RecordQueue {
public:
    bool Empty() const { return size_ == 0; }
    size_t Room() const { return Capacity - size_; }

    // A new last record that still holds what its last user left, so that buffers are used again. Null when full.
    Record* PoolTake() { return Room() > 0 ? &records_[(first_ + size_++) % Capacity] : nullptr; }

    // A full queue loses the record.
    void QueueAppend(const Record& record) {
        if (Record* place = PoolTake()) *place = record;
    }

    const Record& Oldest() const {
        assert(!Empty());
        return records_[first_];
    }

    void DropOldest() {
        assert(!Empty());
        // Starting over keeps a quiet queue within its first few records.
        first_ = --size_ == 0 ? 0 : (first_ + 1) % Capacity;
    }

    // Moves up to `wanted` records out, oldest first.
    void QueueTake(size_t wanted, std::vector<Record>& taken) {
        taken.clear();
        for (; taken.size() < wanted && !Empty(); DropOldest()) taken.push_back(Oldest());
    }

private:
    std::array<Record, Capacity> records_{};
    size_t first_ = 0;
    size_t size_ = 0;
};

}  // namespace quorvane::driver
