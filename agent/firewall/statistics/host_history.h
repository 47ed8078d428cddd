#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "agent/firewall/statistics/host_entry.h"

namespace quorvane::agent {

// The last nine days of every host, one small file a day. Any thread may use it.
class HostHistory {
public:
    static constexpr int kDays = 9;

    // Makes the entry day 1; the oldest day goes.
    void Append(const HostEntry& entry);

    // Day 1 is the most recent.
    std::optional<HostEntry> Read(uint32_t address, int day) const;

private:
    mutable std::mutex mutex_;
};

}  // namespace quorvane::agent
