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

uint32_t RecordPorts(uint16_t port_a, uint16_t port_b) {
    return uint32_t{port_a} << 16U | port_b;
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
            .last_seen = connection.last_activity,
            .record_ports = RecordPorts(ends.port_a, ends.port_b)};
}

// A count column as the unsigned number whose bits it holds.
std::string Unsigned(std::string_view table, std::string_view column) {
    return fmt::format("(({}.{} + 4294967296) % 4294967296)", table, column);
}

// A copy of an entry is behind its row when it has counted less, or as much and was seen earlier. Its counts only grow,
// while the agent's clock can go back, at the end of summer time or when it is set.
std::string NotBehind(const StatisticsTable& table) {
    const auto side = [&](std::string_view of) {
        std::vector<std::string> counted;
        std::vector<std::string> terms;
        for (const std::string_view column : table.progress) {
            if (std::ranges::find(table.counts, column) == table.counts.end()) {
                terms.push_back(fmt::format("{}.{}", of, column));
            } else {
                counted.push_back(Unsigned(of, column));
            }
        }
        terms.insert(terms.begin(), fmt::format("{}", fmt::join(counted, " + ")));
        return fmt::format("({})", fmt::join(terms, ", "));
    };
    return fmt::format("{} >= {}", side("excluded"), side(table.name));
}

// A count that is below the taken one has started again.
uint32_t Since(uint32_t count, uint32_t taken) {
    return count >= taken ? count - taken : count;
}

}  // namespace

bool StatisticsWriter::StoreHostSession(const DaySummary& summary) const {
    AskForName(summary.host);
    HostSession session{.agent = agent_,
                        .host = summary.host,
                        .begin = summary.day.day,
                        .end = summary.day.last_frame,
                        .sent = summary.day.sent,
                        .received = summary.day.received,
                        .connection_seconds = summary.day.connection_seconds,
                        .active_seconds = summary.day.active_seconds};
    if (const std::optional<odbc::Row> row = TakenRow(HostSession::kTable, ValuesOf(session))) {
        const HostSession taken = ReadHostSession(*row);
        const auto bytes = [](const HostSession& s) { return uint64_t{s.sent} + s.received; };
        if (bytes(session) <= bytes(taken)) return true;
        session.sent = Since(session.sent, taken.sent);
        session.received = Since(session.received, taken.received);
        session.connection_seconds = Since(session.connection_seconds, taken.connection_seconds);
        session.active_seconds = Since(session.active_seconds, taken.active_seconds);
    }
    return Store(HostSession::kTable, ValuesOf(session));
}

bool StatisticsWriter::StoreConnectionDetails(std::span<const HostConnection> connections) const {
    for (const HostConnection& connection : connections) {
        ConnectionDetail detail = DetailOf(agent_, connection);
        if (!IsKept(detail)) continue;
        AskForName(detail.source);
        AskForName(detail.destination);
        if (detail.record_ports != RecordPorts(detail.source_port, detail.destination_port)) AdoptOlderRow(detail);
        if (const std::optional<odbc::Row> row = TakenRow(ConnectionDetail::kTable, ValuesOf(detail))) {
            const ConnectionDetail taken = ReadConnectionDetail(*row);
            const auto bytes = [](const ConnectionDetail& d) { return uint64_t{d.sent} + d.received; };
            if (bytes(detail) <= bytes(taken)) continue;
            detail.sent = Since(detail.sent, taken.sent);
            detail.received = Since(detail.received, taken.received);
        }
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

// A row that a release before stored holds the ports as the port rule gave them then, and was given them as its
// record's when its table was brought up to date. Where the rule has zeroed a port since, that row is this record's
// and takes its ports. Where another Manager stored the record's own row first, the refusal leaves that row as it is.
void StatisticsWriter::AdoptOlderRow(const ConnectionDetail& detail) const {
    ConnectionDetail older = detail;
    older.record_ports = RecordPorts(detail.source_port, detail.destination_port);
    std::vector<Query> terms = Equations(ConnectionDetail::kTable, ValuesOf(older), true);
    terms.push_back({"SRCPORT = ?", {odbc::SmallInt(detail.source_port)}});
    terms.push_back({"DESTPORT = ?", {odbc::SmallInt(detail.destination_port)}});
    const Query adopt = Query{fmt::format("UPDATE {} SET AGENTPORTS = ?", ConnectionDetail::kTable.name),
                              {odbc::Integer(detail.record_ports)}} +
                        odbc::Where(terms);
    databases_.statistics.Run(adopt, OnError::Silent);
}

// What a backup took of the entry, as the agent had counted it then. The collection stores only what came after.
std::optional<odbc::Row> StatisticsWriter::TakenRow(const StatisticsTable& table,
                                                    const std::vector<odbc::Value>& values) const {
    const Query select = Query{fmt::format("SELECT {} FROM {}", ColumnList(table), table.taken)} +
                         odbc::Where(Equations(table, values, true));
    const odbc::Result found = databases_.statistics.Run(select, OnError::Silent);
    return found.Ok() && !found.rows.empty() ? std::optional(found.rows.front()) : std::nullopt;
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
    std::string behind;
    if (!table.progress.empty()) behind = " WHERE " + NotBehind(table);
    const Query upsert = insert + Query{fmt::format(" ON CONFLICT ({}) DO UPDATE SET {}{}", fmt::join(table.key, ", "),
                                                    fmt::join(newer, ", "), behind)};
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
