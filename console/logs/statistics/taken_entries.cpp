#include "console/logs/statistics/taken_entries.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "console/logs/statistics/statistics_tables.h"
#include "platform/odbc/connection.h"

namespace quorvane::console {
namespace {

using odbc::Query;

constexpr size_t kPathWidth = 4096;
constexpr char kOld[] = "backed_up";

std::string Named(std::string_view of, std::span<const std::string_view> columns) {
    std::vector<std::string> named;
    for (const std::string_view column : columns) named.push_back(fmt::format("{}.{}", of, column));
    return fmt::format("{}", fmt::join(named, ", "));
}

std::string SameKey(const StatisticsTable& table) {
    std::vector<std::string> terms;
    for (const std::string_view column : table.key) terms.push_back(fmt::format("r.{0} = t.{0}", column));
    return fmt::format("{}", fmt::join(terms, " AND "));
}

Query Recent(std::string_view of, const StatisticsTable& table, const DateTime& since) {
    return {fmt::format("({}) >= (?, ?, ?)", Named(of, table.last_day)),
            {odbc::SmallInt(since.year), odbc::SmallInt(since.month), odbc::SmallInt(since.day)}};
}

// An entry that an earlier backup took has in its row only what came after that: the two together are what the agent
// had counted. One that did not come again since is taken as it was.
std::vector<Query> Steps(const StatisticsTable& table, const DateTime& since, bool earlier_backup) {
    const std::string columns = ColumnList(table);
    std::vector<Query> steps;
    if (!earlier_backup) {
        steps.push_back(Query{fmt::format("INSERT INTO {} ({}) SELECT {} FROM {}.{} AS r WHERE ", table.taken, columns,
                                          Named("r", table.columns), kOld, table.name)} +
                        Recent("r", table, since));
        return steps;
    }
    std::vector<std::string> counted;
    for (const std::string_view column : table.columns) {
        const bool count = std::ranges::find(table.counts, column) != table.counts.end();
        counted.push_back(count ? fmt::format("r.{0} + COALESCE(t.{0}, 0)", column) : fmt::format("r.{}", column));
    }
    steps.push_back(Query{fmt::format("INSERT INTO {} ({}) SELECT {} FROM {}.{} AS t WHERE NOT EXISTS (SELECT 1 FROM "
                                      "{}.{} AS r WHERE {}) AND ",
                                      table.taken, columns, Named("t", table.columns), kOld, table.taken, kOld,
                                      table.name, SameKey(table))} +
                    Recent("t", table, since));
    steps.push_back(Query{fmt::format("INSERT INTO {} ({}) SELECT {} FROM {}.{} AS r LEFT JOIN {}.{} AS t ON {} WHERE ",
                                      table.taken, columns, fmt::join(counted, ", "), kOld, table.name, kOld,
                                      table.taken, SameKey(table))} +
                    Recent("r", table, since));
    return steps;
}

}  // namespace

bool TakeOverRecentEntries(const std::filesystem::path& empty, const std::filesystem::path& database,
                           const DateTime& since) {
    odbc::Connection connection;
    if (connection.OpenFile(empty)) return false;
    if (!connection
             .Execute({fmt::format("ATTACH DATABASE ? AS {}", kOld), {odbc::VarChar(database.native(), kPathWidth)}})
             .Ok())
        return false;
    bool done = true;
    for (const StatisticsTable* table : {&HostSession::kTable, &ConnectionDetail::kTable}) {
        const bool earlier_backup =
            connection.Execute({fmt::format("SELECT COUNT(*) FROM {}.{}", kOld, table->taken)}).Ok();
        for (const Query& step : Steps(*table, since, earlier_backup)) done = done && connection.Execute(step).Ok();
    }
    std::ignore = connection.Execute({fmt::format("DETACH DATABASE {}", kOld)});
    return done;
}

}  // namespace quorvane::console
