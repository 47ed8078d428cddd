#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>

namespace quorvane::agent {

// The last few distinct records, so that one that comes again within a time window can be dropped.
template <typename Record, size_t kCapacity, bool (*Same)(const Record&, const Record&)>
class RepeatRing {
public:
    // True, and remembered, unless the record repeats one of the last `window` seconds before its own time.
    bool Admit(const Record& record, uint32_t window) {
        // An entry from the future, after the clock was put back, has an age that wraps round: it goes too.
        std::erase_if(recent_, [&](const Record& old) { return record.time - old.time >= window; });
        if (std::ranges::any_of(recent_, [&](const Record& old) { return Same(old, record); })) return false;
        if (recent_.size() == kCapacity) recent_.pop_front();
        recent_.push_back(record);
        return true;
    }

    void Clear() { recent_.clear(); }

private:
    std::deque<Record> recent_;
};

}  // namespace quorvane::agent
