#include "console/logs/statistics/statistics_writer.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "console/agentlink/connection_text.h"
#include "protocol/ip.h"

namespace quorvane::console {
namespace {

using odbc::Query;

// "A = ?" with its value for each column of the key, or for each of the others.
std::vector<Query> Equations(const StatisticsTable& table, const std::vector<odbc::Value>& values, bool key) {
    std::vector<Query> terms;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (table.IsKey(table.columns[i]) == key)
            terms.push_back({fmt::format("{} = ?", table.columns[i]), {values[i]}});
    }
    return terms;
}

// Sessions that shared a service's port each had another port at the far end, so that one says nothing.
ConnectionDetail DetailOf(const std::string& agent, const HostConnection& connection) {
    const ConnectionEnds& ends = connection.ends;
    const bool any_shared = ends.port_a_shared != 0 || ends.port_b_shared != 0;
    const auto port = [&](uint16_t number, uint32_t shared) {
        return any_shared && shared == 0 ? uint16_t{0} : number;
    };
    return {.agent = agent,
            .source = ends.address_a,
            .destination = ends.address_b,
            .protocol = ends.protocol,
            .source_port = port(ends.port_a, ends.port_a_shared),
            .destination_port = port(ends.port_b, ends.port_b_shared),
            .established = connection.first_seen,
            .sent = connection.bytes.sent,
            .received = connection.bytes.received,
            .last_seen = connection.last_activity};
}

}  // namespace

bool StatisticsWriter::StoreHostSession(const DaySummary& summary) const {
    AskForName(summary.host);
    return Store(HostSession::kTable, ValuesOf(HostSession{.agent = agent_,
                                                           .host = summary.host,
                                                           .begin = summary.day.day,
                                                           .end = summary.day.last_frame,
                                                           .sent = summary.day.sent,
                                                           .received = summary.day.received,
                                                           .connection_seconds = summary.day.connection_seconds,
                                                           .active_seconds = summary.day.active_seconds}));
}

bool StatisticsWriter::StoreConnectionDetails(std::span<const HostConnection> connections) const {
    for (const HostConnection& connection : connections) {
        const ConnectionDetail detail = DetailOf(agent_, connection);
        if (!IsKept(detail)) continue;
        AskForName(detail.source);
        AskForName(detail.destination);
        if (detail.destination_port != connection.ends.port_b) GiveNewKey(detail, connection.ends.port_b);
        if (!Store(ConnectionDetail::kTable, ValuesOf(detail))) return false;
    }
    return true;
}

bool StatisticsWriter::IsKept(const ConnectionDetail& detail) const {
    if (detail.protocol == kProtocolIcmp) return settings_.keep_icmp;
    if (detail.protocol != kProtocolUdp) return true;
    const auto uses = [&](uint16_t port) { return detail.source_port == port || detail.destination_port == port; };
    return settings_.keep_udp && (settings_.keep_dns || !uses(kDnsPort)) &&
           (settings_.keep_nbname || !uses(kNbNamePort));
}

// Once later sessions share the port at the connection's source, the port rule zeroes its destination port, which is
// part of the key: the row that an earlier collection stored, with both ports, takes the new key before the new counts
// meet it. Where another Manager stored the new key first, the refusal leaves that row as it is.
void StatisticsWriter::GiveNewKey(const ConnectionDetail& detail, uint16_t earlier_destination_port) const {
    ConnectionDetail earlier = detail;
    earlier.destination_port = earlier_destination_port;
    std::vector<Query> terms = Equations(ConnectionDetail::kTable, ValuesOf(earlier), true);
    terms.push_back({"SRCPORT = ?", {odbc::SmallInt(detail.source_port)}});
    const Query move = Query{fmt::format("UPDATE {} SET DESTPORT = ?", ConnectionDetail::kTable.name),
                             {odbc::SmallInt(detail.destination_port)}} +
                       odbc::Where(terms);
    databases_.statistics.Run(move, OnError::Silent);
}

// One statement inserts an entry or brings its row up to date, so that Managers that share a database cannot both
// insert it. A database set up before the key was unique has no index for that statement to meet; there an update
// that meets no row is the test for a new entry.
bool StatisticsWriter::Store(const StatisticsTable& table, const std::vector<odbc::Value>& values) const {
    std::vector<std::string> newer;
    for (const std::string_view column : table.columns)
        if (!table.IsKey(column)) newer.push_back(fmt::format("{0} = excluded.{0}", column));
    const Query insert = Query{fmt::format("INSERT INTO {} ({}) VALUES (", table.name, ColumnList(table))} +
                         odbc::ValueList(values) + Query{")"};
    const Query upsert = insert + Query{fmt::format(" ON CONFLICT ({}) DO UPDATE SET {}", fmt::join(table.key, ", "),
                                                    fmt::join(newer, ", "))};
    const Query update = Query{fmt::format("UPDATE {} SET ", table.name)} +
                         odbc::Join(Equations(table, values, false), ", ") +
                         odbc::Where(Equations(table, values, true));
    const auto store = [&](odbc::Connection& connection) {
        const odbc::Result stored = connection.Execute(upsert);
        if (stored.Ok() || stored.error->IsConnectionLost()) return stored;
        const odbc::Result updated = connection.Execute(update);
        return !updated.Ok() || updated.changed > 0 ? updated : connection.Execute(insert);
    };
    return databases_.statistics.RunTogether(store, OnError::Silent).Ok();
}

// The report shows only names that are cached by then.
void StatisticsWriter::AskForName(uint32_t address) const {
    if (settings_.resolve_names && !resolver_.IsResolveRequestPending(address) &&
        !databases_.names.LookupNetName(address))
        resolver_.AddResolveRequest(address);
}

}  // namespace quorvane::console
