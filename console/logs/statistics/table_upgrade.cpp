#include "console/logs/statistics/table_upgrade.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "console/logs/database/schema.h"
#include "console/logs/statistics/statistics_tables.h"
#include "protocol/ip.h"

namespace quorvane::console {
namespace {

using odbc::Connection;
using odbc::Query;

constexpr size_t kNameWidth = 64;

// A column that an earlier release did not have, and what it holds for the rows that release stored.
struct AddedColumn {
    std::string_view table;
    std::string_view column;
    std::string_view from_older;
};

// Those rows have their ports as the port rule gave them, which is what their record had, as far as is known. The
// product stays within INTEGER: the upper half is the port's bits as stored.
constexpr std::string_view kRecordPorts = "AGENTPORTS";
constexpr AddedColumn kAddedColumns[] = {{"hostdet", kRecordPorts, "SRCPORT * 65536 + (DESTPORT & 65535)"}};

struct Table {
    const TableSchema& schema;
    const StatisticsTable& columns;
};

const TableSchema& SchemaOf(std::string_view name) {
    return *std::ranges::find(kStatisticsDatabaseSchema.tables, name,
                              [](const TableSchema& t) { return std::string_view(t.name); });
}

const AddedColumn* AddedAs(const StatisticsTable& table, std::string_view column) {
    const auto found = std::ranges::find_if(
        kAddedColumns, [&](const AddedColumn& added) { return added.table == table.name && added.column == column; });
    return found == std::end(kAddedColumns) ? nullptr : found;
}

std::string Squeezed(std::string text) {
    std::erase_if(text, [](unsigned char c) { return std::isspace(c) != 0 || c == '"'; });
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool HasColumn(Connection& connection, std::string_view table, std::string_view column) {
    return connection.Execute({fmt::format("SELECT {} FROM {} WHERE 1 = 0", column, table)}).Ok();
}

int64_t ColumnCount(Connection& connection, std::string_view table) {
    const odbc::Value name = odbc::VarChar(table, kNameWidth);
    return connection.IsSqlite()
               ? connection.Execute({"SELECT COUNT(*) FROM pragma_table_info(?)", {name}}).Number()
               : connection
                     .Execute({"SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = current_schema() "
                               "AND table_name = ?",
                               {name}})
                     .Number();
}

// Whether the table's index is unique and on its key, the columns in order.
bool HasKey(Connection& connection, const TableSchema& schema) {
    const odbc::Value index = odbc::VarChar(fmt::format("{}_ix", schema.name), kNameWidth);
    const odbc::Result found =
        connection.IsSqlite()
            ? connection.Execute({"SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?", {index}})
            : connection.Execute(
                  {"SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() AND indexname = ?", {index}});
    if (!found.Ok() || found.rows.empty()) return false;
    const std::string text = Squeezed(found.rows.front().Text(0));
    const std::string key = "(" + Squeezed(schema.key) + ")";
    return text.find("UNIQUE") != std::string::npos && text.ends_with(key);
}

// The rows of one entry are ordered by how far their counts got, then by the rest, so that exactly one is the latest.
std::vector<std::string> Order(const StatisticsTable& table) {
    std::vector<std::string> order(table.progress.begin(), table.progress.end());
    for (const std::string_view column : table.columns)
        if (!table.IsKey(column) && std::ranges::find(order, column) == order.end()) order.emplace_back(column);
    return order;
}

// Whether row `zeroed` holds the ports that the port rule gave the record whose own ports `full` holds: one port
// zeroed, the other the same.
constexpr std::string_view kEntry[] = {"AGENTNAME", "SRCIP",   "DESTIP",   "PROTOCOL", "EST_YEAR",
                                       "EST_MON",   "EST_DAY", "EST_HOUR", "EST_MIN",  "EST_SEC"};

std::string ZeroedFrom(std::string_view zeroed, std::string_view full) {
    std::vector<std::string> terms;
    for (const std::string_view column : kEntry)
        terms.push_back(fmt::format("{1}.{0} = {2}.{0}", column, full, zeroed));
    return fmt::format(
        "{1} AND {0}.PROTOCOL IN ({3}, {4}) AND {2}.SRCPORT <> 0 AND {2}.DESTPORT <> 0 AND "
        "(({0}.SRCPORT = 0 AND {0}.DESTPORT = {2}.DESTPORT) OR "
        "({0}.DESTPORT = 0 AND {0}.SRCPORT = {2}.SRCPORT))",
        zeroed, fmt::join(terms, " AND "), full, kProtocolTcp, kProtocolUdp);
}

// The first release stored a record again under new ports once the port rule had zeroed one of them. Such a row takes
// the record's own ports from the row that it came from, where it can have come from that row alone, and that row
// from it alone; the rows of a record are then merged as those of any other entry.
std::vector<std::string> JoinZeroedRows(std::string_view work) {
    return {
        fmt::format("CREATE INDEX {0}_entry ON {0} ({1})", work, fmt::join(kEntry, ", ")),
        fmt::format("UPDATE {0} SET AGENTPORTS = (SELECT f.AGENTPORTS FROM {0} AS f WHERE {1} LIMIT 1) "
                    "WHERE ({0}.SRCPORT = 0 OR {0}.DESTPORT = 0) "
                    "AND (SELECT COUNT(DISTINCT f.AGENTPORTS) FROM {0} AS f WHERE {1}) = 1 "
                    "AND NOT EXISTS (SELECT 1 FROM {0} AS f, {0} AS z WHERE {1} AND {2} AND "
                    "(z.SRCPORT <> {0}.SRCPORT OR z.DESTPORT <> {0}.DESTPORT))",
                    work, ZeroedFrom(work, "f"), ZeroedFrom("z", "f")),
        fmt::format("DROP INDEX {}_entry", work),
    };
}

std::vector<std::string> Steps(Connection& connection, const Table& table) {
    const std::string_view name = table.columns.name;
    const std::string work = fmt::format("{}_upgrade", name);
    std::vector<std::string> sources;
    std::vector<std::string> same_key;
    bool record_ports_added = false;
    for (const std::string_view column : table.columns.columns) {
        const AddedColumn* added = AddedAs(table.columns, column);
        const bool adding = added && !HasColumn(connection, name, column);
        sources.emplace_back(adding ? added->from_older : column);
        record_ports_added = record_ports_added || (adding && column == kRecordPorts);
    }
    for (const std::string_view column : table.columns.key)
        same_key.push_back(fmt::format("later.{0} = {1}.{0}", column, work));
    const std::vector<std::string> order = Order(table.columns);
    const auto tuple = [&](std::string_view of) {
        std::vector<std::string> named;
        for (const std::string& column : order) named.push_back(fmt::format("{}.{}", of, column));
        return fmt::format("({})", fmt::join(named, ", "));
    };
    std::vector<std::string> steps = {
        fmt::format("DROP TABLE IF EXISTS {}", work),
        fmt::format("CREATE TABLE {} ({})", work, table.schema.columns),
        fmt::format("INSERT INTO {} ({}) SELECT DISTINCT {} FROM {}", work, ColumnList(table.columns),
                    fmt::join(sources, ", "), name),
        fmt::format("CREATE INDEX {0}_key ON {0} ({1})", work, table.schema.key),
    };
    if (record_ports_added) std::ranges::move(JoinZeroedRows(work), std::back_inserter(steps));
    steps.insert(steps.end(),
                 {
                     fmt::format("DELETE FROM {0} WHERE EXISTS (SELECT 1 FROM {0} AS later WHERE {1} AND {2} > {3})",
                                 work, fmt::join(same_key, " AND "), tuple("later"), tuple(work)),
                     fmt::format("DROP TABLE {}", name),
                     fmt::format("ALTER TABLE {} RENAME TO {}", work, name),
                     fmt::format("DROP INDEX {}_key", work),
                     fmt::format("CREATE UNIQUE INDEX {0}_ix ON {0} ({1})", name, table.schema.key),
                 });
    return steps;
}

bool IsUpToDate(Connection& connection, const Table& table) {
    const auto present = [&](std::string_view column) { return HasColumn(connection, table.columns.name, column); };
    return std::ranges::all_of(table.columns.columns, present) && HasKey(connection, table.schema);
}

// Managers that start at the same moment take their turns, and the later one finds the table up to date. A server
// gives the turn to one session at a time; a file, to one writer, which waits for the turn before it reads.
class UpgradeTurn {
public:
    UpgradeTurn(Connection& connection, std::string_view table) : connection_(connection), table_(table) {
        if (!connection_.IsSqlite())
            std::ignore = connection_.Execute({"SELECT pg_advisory_lock(hashtext(?))", {Name()}});
    }
    UpgradeTurn(const UpgradeTurn&) = delete;
    UpgradeTurn& operator=(const UpgradeTurn&) = delete;
    ~UpgradeTurn() {
        if (!connection_.IsSqlite())
            std::ignore = connection_.Execute({"SELECT pg_advisory_unlock(hashtext(?))", {Name()}});
    }

    const char* Begin() const { return connection_.IsSqlite() ? "BEGIN IMMEDIATE" : "BEGIN"; }

private:
    odbc::Value Name() const { return odbc::VarChar(table_, kNameWidth); }

    Connection& connection_;
    std::string_view table_;
};

// The reason why the table cannot be brought up to date, if it cannot.
std::optional<std::string> Upgrade(Connection& connection, const Table& table) {
    const UpgradeTurn turn(connection, table.columns.name);
    const std::string_view name = table.columns.name;
    int64_t known = 0;
    for (const std::string_view column : table.columns.columns) {
        if (HasColumn(connection, name, column)) {
            ++known;
        } else if (!AddedAs(table.columns, column)) {
            return fmt::format("it has no column {}", column);
        }
    }
    if (known == std::ssize(table.columns.columns) && HasKey(connection, table.schema)) return std::nullopt;
    if (ColumnCount(connection, name) != known) return "it has columns that the Manager does not know";

    // Every step or none: a database without transactions is left as it was too, as the first step fails there.
    if (const odbc::Result begun = connection.Execute({turn.Begin()}); !begun.Ok()) return begun.error->message;
    // A file's writer has its turn only from here on.
    if (connection.IsSqlite() && IsUpToDate(connection, table)) {
        std::ignore = connection.Execute({"COMMIT"});
        return std::nullopt;
    }
    for (const std::string& step : Steps(connection, table)) {
        if (const odbc::Result done = connection.Execute({step}); !done.Ok()) {
            std::ignore = connection.Execute({"ROLLBACK"});
            return done.error->message;
        }
    }
    if (const odbc::Result committed = connection.Execute({"COMMIT"}); !committed.Ok()) {
        std::ignore = connection.Execute({"ROLLBACK"});
        return committed.error->message;
    }
    return std::nullopt;
}

// Tables that an earlier release did not have at all.
std::optional<std::string> AddTaken(Connection& connection, const StatisticsTable& table) {
    const TableSchema& taken = SchemaOf(table.taken);
    for (const std::string& step :
         {fmt::format("CREATE TABLE IF NOT EXISTS {} ({})", taken.name, taken.columns),
          fmt::format("CREATE UNIQUE INDEX IF NOT EXISTS {0}_ix ON {0} ({1})", taken.name, taken.key)}) {
        if (const odbc::Result done = connection.Execute({step}); !done.Ok()) return done.error->message;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> UpgradeStatisticsTables(Connection& connection) {
    for (const StatisticsTable* columns : {&HostSession::kTable, &ConnectionDetail::kTable}) {
        const Table table{SchemaOf(columns->name), *columns};
        std::optional<std::string> reason = Upgrade(connection, table);
        if (!reason) reason = AddTaken(connection, *columns);
        if (reason) {
            return fmt::format(
                "The statistics table {} could not be brought up to date and is left as it was: {}.\nUntil it is, "
                "statistics may not be stored in it, or stored more than once. The database setup makes it anew, "
                "empty.",
                columns->name, *reason);
        }
    }
    return std::nullopt;
}

}  // namespace quorvane::console
