#include "console/logs/database/record_table.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/logs/database/columns.h"
#include "console/logs/database/schema.h"

namespace quorvane::console {
namespace {

using odbc::Query;
using odbc::Result;

// The names in a record are shorter than their columns. They are written with up to nine characters, and read back
// with eight, as into a field of nine bytes that ends with its terminator.
constexpr size_t kRecordNameLength = 9;
constexpr size_t kRecordNameReadLength = kRecordNameLength - 1;
// How often to try for an ID when consoles that share a server store records at the same moment.
constexpr int kInsertAttempts = 10;

// Each table's name, and its fields in the order of its columns. A text field comes with its length.
template <typename Record>
struct Layout;

template <>
struct Layout<AlertRecord> {
    static constexpr char kTable[] = "alerts";
    static constexpr char kColumns[] =
        "ID, AGENTID, ALERTID, ACTION, INTRADDR, TARGADDR, INTRPORT, TARGPORT, PROTOCOL, TIMEID, FLTRADDR, FLTRNAME, "
        "PROPNAME";

    static void VisitColumns(Stored<AlertRecord>& row, auto&& columns) {
        AlertRecord& alert = row.record;
        columns.Numbers(row.id);
        columns.Text(row.agent, kAgentNameWidth);
        columns.Numbers(alert.id, alert.action, alert.source, alert.destination, alert.source_port,
                        alert.destination_port, alert.protocol, alert.time, alert.filter_address);
        columns.Text(alert.filter_name, kRecordNameLength, kRecordNameReadLength);
        columns.Text(alert.property_name, kRecordNameLength, kRecordNameReadLength);
    }
};

template <>
struct Layout<LogRecord> {
    static constexpr char kTable[] = "logs";
    static constexpr char kColumns[] =
        "ID, TIMEID, LOGID, INDEX1, SCRADDR, SCRIPRN, SCRPORT, SCRPRTRN, DESTADDR, DESTIPRN, DESTPORT, DESTPRTRN, "
        "PROTOCOL, ACTION, MISC, MANIPADDR, AGENTID, NAMES";

    static void VisitColumns(Stored<LogRecord>& row, auto&& columns) {
        LogRecord& log = row.record;
        auto index = static_cast<uint16_t>(log.index);  // its column has 16 bits
        columns.Numbers(row.id, log.time, log.id, index, log.source, log.source_range, log.source_port,
                        log.source_port_range, log.destination, log.destination_range, log.destination_port,
                        log.destination_port_range, log.protocol, log.action, log.misc, log.manager);
        log.index = index;
        columns.Text(row.agent, kAgentNameWidth);
        columns.Text(log.name, kRecordNameLength, kRecordNameReadLength);
    }
};

template <typename Record>
Query From(std::string_view head, const Condition& condition = {}) {
    return Query{fmt::format("{} FROM {}", head, Layout<Record>::kTable)} + odbc::Where(condition);
}

template <typename Record>
Result InsertWithNextId(odbc::Connection& connection, Stored<Record>& row, std::optional<Origin> origin = {}) {
    Result greatest = connection.Execute(From<Record>("SELECT MAX(ID)"));
    if (!greatest.Ok()) return greatest;
    row.id = static_cast<RecordId>(greatest.Number() + 1);
    ColumnWriter writer;
    Layout<Record>::VisitColumns(row, writer);
    // With its origin a row fills every column.
    std::string columns = origin ? "" : fmt::format(" ({})", Layout<Record>::kColumns);
    if (origin) writer.Numbers(origin->number, origin->time);
    return connection.Execute(Query{fmt::format("INSERT INTO {}{} VALUES (", Layout<Record>::kTable, columns)} +
                              odbc::ValueList(std::move(writer.values)) + Query{")"});
}

template <typename Record>
Result FindOrigin(odbc::Connection& connection, const std::string& agent, Origin origin) {
    return connection.Execute(From<Record>("SELECT ID", {{"AGENTID = ?", {odbc::VarChar(agent, kAgentNameWidth)}},
                                                         {"AGENTNUM = ?", {odbc::Integer(origin.number)}},
                                                         {"AGENTTIME = ?", {odbc::Integer(origin.time)}}}));
}

// Stores a record unless another console did; on a connection that the caller holds.
template <typename Record>
Result InsertOnceOn(odbc::Connection& connection, Stored<Record>& row, Origin origin, bool& earlier) {
    std::optional<Origin> kept = origin;
    for (int attempt = 1;; ++attempt) {
        Result result = InsertWithNextId(connection, row, kept);
        if (result.Ok() || result.error->IsConnectionLost()) return result;
        // Either another console took the ID, or it stored this very record.
        const Result found = kept ? FindOrigin<Record>(connection, row.agent, *kept) : Result{};
        if (!found.Ok()) {
            kept.reset();  // the table has no columns for it
            continue;
        }
        if (!result.error->IsDuplicate()) return result;
        if (!found.rows.empty()) {
            row.id = static_cast<RecordId>(found.Number());
            earlier = true;
            return found;
        }
        if (attempt == kInsertAttempts) return result;
    }
}

template <typename Record>
std::vector<Stored<Record>> ReadRows(const Result& result) {
    std::vector<Stored<Record>> rows;
    for (const odbc::Row& row : result.rows) Layout<Record>::VisitColumns(rows.emplace_back(), ColumnReader{row});
    return rows;
}

}  // namespace

template <typename Record>
RecordId CRecordTable<Record>::GetMaxId() const {
    const Result greatest = connection_.Run(From<Record>("SELECT MAX(ID)"), OnError::Show);
    return greatest.Ok() || !connection_.IsConnected() ? static_cast<RecordId>(greatest.Number()) : -1;
}

template <typename Record>
RecordId CRecordTable<Record>::Insert(const std::string& agent, const Record& record) const {
    Stored<Record> row{.agent = agent, .record = record};
    const auto insert = [&](odbc::Connection& connection) {
        for (int attempt = 1;; ++attempt) {
            Result result = InsertWithNextId(connection, row);
            if (result.Ok() || !result.error->IsDuplicate() || attempt == kInsertAttempts) return result;
        }
    };
    return connection_.RunTogether(insert, OnError::Show).Ok() ? row.id : kNotStored;
}

template <typename Record>
Insertion CRecordTable<Record>::InsertOnce(const std::string& agent, const Record& record, Origin origin) const {
    Stored<Record> row{.agent = agent, .record = record};
    bool earlier = false;
    const auto insert = [&](odbc::Connection& connection) { return InsertOnceOn(connection, row, origin, earlier); };
    if (!connection_.RunTogether(insert, OnError::Show).Ok()) return {};
    return {row.id, earlier};
}

// SQLite lets one writer at a time into the whole database, and its commit costs more than the rest of a record's
// storing: records that arrived together share one. On a server each goes on its own, so that consoles that store
// the same records never wait for each other's transactions.
template <typename Record>
std::optional<std::vector<Insertion>> CRecordTable<Record>::InsertTogether(std::span<Arriving<Record>> records) const {
    if (!connection_.IsSqlite() || records.size() < 2) return std::nullopt;
    std::vector<Insertion> insertions;
    const auto together = [&](odbc::Connection& connection) {
        Result result = connection.Execute({"BEGIN IMMEDIATE"});
        for (Arriving<Record>& arriving : records) {
            if (!result.Ok()) break;
            bool earlier = false;
            result = InsertOnceOn(connection, arriving.stored, arriving.origin, earlier);
            insertions.push_back({arriving.stored.id, earlier});
        }
        if (result.Ok()) result = connection.Execute({"COMMIT"});
        if (!result.Ok()) connection.Execute({"ROLLBACK"});
        return result;
    };
    // A failure is shown when the records are stored one by one.
    if (!connection_.RunTogether(together, OnError::Silent).Ok()) return std::nullopt;
    return insertions;
}

template <typename Record>
std::optional<Stored<Record>> CRecordTable<Record>::Select(RecordId id) const {
    constexpr OnError kOnError = std::is_same_v<Record, LogRecord> ? OnError::Show : OnError::Silent;
    const auto rows = ReadRows<Record>(connection_.Run(From<Record>("SELECT *", {{"ID = ?", {id}}}), kOnError));
    return rows.empty() ? std::nullopt : std::optional(rows.front());
}

template <typename Record>
void CRecordTable<Record>::Delete(RecordId id) const {
    DeleteAll({{"ID = ?", {id}}});
}

template <typename Record>
Selection CRecordTable<Record>::Measure(const Condition& condition) const {
    const Result result = connection_.Run(From<Record>("SELECT COUNT(*), MAX(ID)", condition), OnError::Show);
    if (result.rows.empty()) return {};
    return {result.Number(), static_cast<RecordId>(result.rows.front().Number(1))};
}

template <typename Record>
std::vector<Stored<Record>> CRecordTable<Record>::SelectPage(Condition condition, const Page& page) const {
    const bool after = page.side == Page::Side::After;
    condition.push_back({after ? "ID > ?" : "ID < ?", {page.id}});
    const Query order{fmt::format(" ORDER BY ID {} LIMIT ? OFFSET ?", after ? "ASC" : "DESC"), {page.limit, page.skip}};
    auto rows = ReadRows<Record>(connection_.Run(From<Record>("SELECT *", condition) + order, OnError::Show));
    if (!after) std::ranges::reverse(rows);
    return rows;
}

template <typename Record>
bool CRecordTable<Record>::DeleteAll(const Condition& condition) const {
    return connection_.Run(From<Record>("DELETE", condition), OnError::Show).Ok();
}

template <typename Record>
std::optional<TimeRange> CRecordTable<Record>::ReadTimeRange() const {
    const Result result = connection_.Run(From<Record>("SELECT MIN(TIMEID), MAX(TIMEID)"), OnError::Show);
    if (result.rows.empty() || result.rows.front().IsNull(0)) return std::nullopt;
    return TimeRange{result.rows.front().U32(0), result.rows.front().U32(1)};
}

template class CRecordTable<AlertRecord>;
template class CRecordTable<LogRecord>;

}  // namespace quorvane::console
