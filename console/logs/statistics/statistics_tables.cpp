#include "console/logs/statistics/statistics_tables.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/logs/database/columns.h"
#include "console/logs/database/schema.h"

namespace quorvane::console {
namespace {

constexpr std::string_view kSessionColumns[] = {"AGENTNAME", "HOSTIP",    "YEAR",      "MONTH",        "DAY",
                                                "BEGHOUR",   "BEGMIN",    "BEGSEC",    "ENDHOUR",      "ENDMIN",
                                                "ENDSEC",    "TOTALSEND", "TOTALRECV", "SESSIONSTIME", "INTERTIME"};
constexpr std::string_view kSessionKey[] = {"AGENTNAME", "HOSTIP",  "YEAR",   "MONTH",
                                            "DAY",       "BEGHOUR", "BEGMIN", "BEGSEC"};
// The day's totals only grow.
constexpr std::string_view kSessionProgress[] = {"ENDHOUR", "ENDMIN", "ENDSEC", "TOTALSEND", "TOTALRECV"};
constexpr std::string_view kSessionCounts[] = {"TOTALSEND", "TOTALRECV", "SESSIONSTIME", "INTERTIME"};
constexpr std::string_view kSessionDay[] = {"YEAR", "MONTH", "DAY"};
constexpr std::string_view kDetailColumns[] = {"AGENTNAME", "SRCIP",     "DESTIP",    "PROTOCOL", "SRCPORT", "DESTPORT",
                                               "EST_YEAR",  "EST_MON",   "EST_DAY",   "EST_HOUR", "EST_MIN", "EST_SEC",
                                               "BYTESSENT", "BYTESRECV", "L_YAER",    "L_MON",    "L_DAY",   "L_HOUR",
                                               "L_MIN",     "L_SEC",     "AGENTPORTS"};
// The port rule may zero either port of a connection between two collections, and give two connections of one second
// the same ports; the agent's record keeps its own ports from its first sighting on.
constexpr std::string_view kDetailKey[] = {"AGENTNAME", "SRCIP",   "DESTIP",   "PROTOCOL", "AGENTPORTS", "EST_YEAR",
                                           "EST_MON",   "EST_DAY", "EST_HOUR", "EST_MIN",  "EST_SEC"};
// A connection open at the agent's midnight is also kept in the day that ended, with the counts of then. Its counts
// only grow, while its last sighting goes back with the agent's clock.
constexpr std::string_view kDetailProgress[] = {"L_YAER", "L_MON", "L_DAY",     "L_HOUR",
                                                "L_MIN",  "L_SEC", "BYTESSENT", "BYTESRECV"};
constexpr std::string_view kDetailCounts[] = {"BYTESSENT", "BYTESRECV"};
constexpr std::string_view kDetailDay[] = {"L_YAER", "L_MON", "L_DAY"};

void VisitColumns(DateTime& time, auto&& columns) {
    columns.Numbers(time.year, time.month, time.day, time.hour, time.minute, time.second);
}

void VisitColumns(HostSession& session, auto&& columns) {
    columns.Text(session.agent, kAgentNameWidth);
    columns.Numbers(session.host);
    VisitColumns(session.begin, columns);
    columns.Numbers(session.end.hour, session.end.minute, session.end.second, session.sent, session.received,
                    session.connection_seconds, session.active_seconds);
}

void VisitColumns(ConnectionDetail& detail, auto&& columns) {
    columns.Text(detail.agent, kAgentNameWidth);
    columns.Numbers(detail.source, detail.destination, detail.protocol, detail.source_port, detail.destination_port);
    VisitColumns(detail.established, columns);
    columns.Numbers(detail.sent, detail.received);
    VisitColumns(detail.last_seen, columns);
    columns.Numbers(detail.record_ports);
}

std::vector<odbc::Value> Written(auto& record) {
    ColumnWriter writer;
    VisitColumns(record, writer);
    return std::move(writer.values);
}

template <typename Record>
Record Read(const odbc::Row& row) {
    Record record;
    VisitColumns(record, ColumnReader{row});
    return record;
}

}  // namespace

constinit const StatisticsTable HostSession::kTable = {"hostinfo",       kSessionColumns, kSessionKey, kSessionProgress,
                                                       "hostinfo_taken", kSessionCounts,  kSessionDay};
constinit const StatisticsTable ConnectionDetail::kTable = {
    "hostdet", kDetailColumns, kDetailKey, kDetailProgress, "hostdet_taken", kDetailCounts, kDetailDay};

bool StatisticsTable::IsKey(std::string_view column) const {
    return std::ranges::find(key, column) != key.end();
}

std::vector<odbc::Value> ValuesOf(HostSession session) {
    return Written(session);
}

std::vector<odbc::Value> ValuesOf(ConnectionDetail detail) {
    return Written(detail);
}

HostSession ReadHostSession(const odbc::Row& row) {
    return Read<HostSession>(row);
}

ConnectionDetail ReadConnectionDetail(const odbc::Row& row) {
    return Read<ConnectionDetail>(row);
}

std::string ColumnList(const StatisticsTable& table) {
    return fmt::format("{}", fmt::join(table.columns, ", "));
}

std::vector<odbc::Value> KeyValues(const StatisticsTable& table, const std::vector<odbc::Value>& values) {
    std::vector<odbc::Value> key;
    for (const std::string_view column : table.key)
        key.push_back(values.at(std::ranges::find(table.columns, column) - table.columns.begin()));
    return key;
}

}  // namespace quorvane::console
