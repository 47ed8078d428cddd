#include "console/logs/statistics/statistics_tables.h"

#include <fmt/format.h>

#include "console/logs/database/columns.h"
#include "console/logs/database/schema.h"

namespace quorvane::console {
namespace {

constexpr std::string_view kSessionKey[] = {"AGENTNAME", "HOSTIP",  "YEAR",   "MONTH",
                                            "DAY",       "BEGHOUR", "BEGMIN", "BEGSEC"};
constexpr std::string_view kSessionTotals[] = {"ENDHOUR",   "ENDMIN",       "ENDSEC",   "TOTALSEND",
                                               "TOTALRECV", "SESSIONSTIME", "INTERTIME"};
constexpr std::string_view kDetailKey[] = {"AGENTNAME", "SRCIP",   "DESTIP",  "PROTOCOL", "SRCPORT", "DESTPORT",
                                           "EST_YEAR",  "EST_MON", "EST_DAY", "EST_HOUR", "EST_MIN", "EST_SEC"};
constexpr std::string_view kDetailTotals[] = {"BYTESSENT", "BYTESRECV", "L_YAER", "L_MON",
                                              "L_DAY",     "L_HOUR",    "L_MIN",  "L_SEC"};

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

constinit const StatisticsTable HostSession::kTable = {"hostinfo", kSessionKey, kSessionTotals};
constinit const StatisticsTable ConnectionDetail::kTable = {"hostdet", kDetailKey, kDetailTotals};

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
    return fmt::format("{}, {}", fmt::join(table.key, ", "), fmt::join(table.totals, ", "));
}

}  // namespace quorvane::console
