#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/date_time.h"
#include "platform/odbc/query.h"

// The rows of the two tables of the statistics database.
namespace quorvane::console {

// All the columns of a table, in the order of a row's values, and of them the key: what stays the same for one entry
// of an agent while a later collection brings the rest up to date. The key is the table's unique index. Where an
// entry can arrive in copies of different ages, `progress` orders them, by its counts and then by the rest: a copy that
// is behind the row changes nothing.
struct StatisticsTable {
    std::string_view name;
    std::span<const std::string_view> columns;
    std::span<const std::string_view> key;
    std::span<const std::string_view> progress;
    // What a backup took of the entries, and of these the counts that a later collection adds to, and the date after
    // which the agent no longer sends an entry again.
    std::string_view taken;
    std::span<const std::string_view> counts;
    std::span<const std::string_view> last_day;

    bool IsKey(std::string_view column) const;
};

// What one host did on one day.
struct HostSession {
    static const StatisticsTable kTable;

    std::string agent;
    uint32_t host = 0;
    DateTime begin;
    DateTime end;  // the time of day only
    uint32_t sent = 0;
    uint32_t received = 0;
    uint32_t connection_seconds = 0;
    uint32_t active_seconds = 0;
};

struct ConnectionDetail {
    static const StatisticsTable kTable;

    std::string agent;
    uint32_t source = 0;
    uint32_t destination = 0;
    uint16_t protocol = 0;
    uint16_t source_port = 0;
    uint16_t destination_port = 0;
    DateTime established;
    uint32_t sent = 0;
    uint32_t received = 0;
    DateTime last_seen;
    // The ports of the agent's record, port A in the upper half, as the agent keeps them while the port rule changes
    // the two above. No report shows them.
    uint32_t record_ports = 0;
};

std::vector<odbc::Value> ValuesOf(HostSession session);
std::vector<odbc::Value> ValuesOf(ConnectionDetail detail);
HostSession ReadHostSession(const odbc::Row& row);
ConnectionDetail ReadConnectionDetail(const odbc::Row& row);

// "A, B, C": all of the table's columns.
std::string ColumnList(const StatisticsTable& table);
// Of a row's values, those of the key, in the key's order.
std::vector<odbc::Value> KeyValues(const StatisticsTable& table, const std::vector<odbc::Value>& values);

}  // namespace quorvane::console
