#pragma once

#include <list>
#include <optional>
#include <vector>

#include "protocol/statistics_messages.h"

namespace quorvane::agent {

constexpr size_t kMaxHosts = 1024;

struct HostLink {
    HostConnection connection;
    uint32_t open_sessions = 0;

    bool operator==(const HostLink&) const = default;
};

struct HostTotal {
    uint32_t before_last_frame = 0;
    uint32_t bytes = 0;

    bool operator==(const HostTotal&) const = default;
};

// All that is known of one monitored host, as it is stored.
struct HostEntry {
    uint32_t address = 0;
    HostTotal sent;
    HostTotal received;
    uint32_t period_length = 0;  // seconds for which it has had a connection open without a break
    DateTime last_frame;
    DateTime earliest;  // the learned time frame
    DateTime latest;
    DateTime period_start;
    DayRecord day;
    std::list<HostLink> links;  // oldest first

    // The day so far, with the active period that is still running.
    DaySummary Summary() const;
    bool operator==(const HostEntry&) const = default;
};

// One day of a host's history.
Bytes EncodeDayFile(const HostEntry& entry);
std::optional<HostEntry> DecodeDayFile(ByteView file);

// "STATSTCS.BIN", which holds one host at least.
Bytes EncodeStatisticsFile(std::span<const HostEntry* const> entries);
std::optional<std::vector<HostEntry>> DecodeStatisticsFile(ByteView file);

}  // namespace quorvane::agent
