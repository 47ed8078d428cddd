#pragma once

#include <optional>
#include <span>
#include <vector>

#include "common/date_time.h"
#include "protocol/connection_messages.h"

// Request::GetStatistics and its replies. Times are the agent's local time.
namespace quorvane {

// What one host did on one day.
struct DayRecord {
    static constexpr size_t kSize = 60;

    DateTime day;  // its first frame, as is the next
    DateTime first_frame;
    DateTime last_frame;
    uint32_t sent = 0;  // by the host
    uint32_t received = 0;
    uint32_t total = 0;
    uint32_t connection_seconds = 0;  // the durations of its connections, added up
    uint32_t active_seconds = 0;
    uint32_t connections = 0;

    bool operator==(const DayRecord&) const = default;
};

void EncodeDayRecord(ByteWriter& out, const DayRecord& record);
std::optional<DayRecord> DecodeDayRecord(ByteReader& in);

struct DaySummary {
    static constexpr size_t kSize = 64;
    static constexpr size_t kPerMessage = 62;

    uint32_t host = 0;
    DayRecord day;

    bool operator==(const DaySummary&) const = default;
};

void EncodeDaySummary(ByteWriter& out, const DaySummary& summary);
std::optional<DaySummary> DecodeDaySummary(ByteReader& in);

// One connection of a monitored host.
struct HostConnection {
    static constexpr size_t kSize = 78;
    static constexpr size_t kPerMessage = 51;

    ConnectionEnds ends;
    bool closed = false;
    ConnectionBytes bytes;
    DateTime first_seen;
    DateTime last_activity;

    bool operator==(const HostConnection&) const = default;
};

void EncodeHostConnection(ByteWriter& out, const HostConnection& connection);
std::optional<HostConnection> DecodeHostConnection(ByteReader& in);

enum class StatisticsKind : uint32_t { DaySummaries = 0, Connections = 1 };

// The body of the request, and the start of every reply to it.
struct StatisticsQuery {
    static constexpr size_t kSize = 40;

    DateTime from;
    DateTime to;
    StatisticsKind kind = StatisticsKind::DaySummaries;
    uint32_t host = 0;
    bool only_that_host = false;
    uint16_t total = 0;  // items sent; in Reply::LastStatistics only
    bool last = false;   // likewise

    bool operator==(const StatisticsQuery&) const = default;
};

// The request, or one reply: the list that the query's kind names holds its items.
struct StatisticsMessage {
    StatisticsQuery query;
    std::vector<DaySummary> days;
    std::vector<HostConnection> connections;
};

Bytes EncodeStatisticsMessage(const StatisticsMessage& message);
std::optional<StatisticsMessage> DecodeStatisticsMessage(ByteView body);

}  // namespace quorvane
