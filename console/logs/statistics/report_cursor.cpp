#include "console/logs/statistics/report_cursor.h"

#include <algorithm>

#include <fmt/format.h>

namespace quorvane::console {
namespace {

using odbc::Query;

// SQLite numbers its rows as they are stored, and reads them fastest in that order. Elsewhere the key gives the order.
constexpr std::string_view kRowNumber[] = {"rowid"};

// More than the tallest window shows.
constexpr size_t kPagesHeld = 8;

}  // namespace

ReportCursor::ReportCursor(ConsoleDatabases& databases, const ReportCriteria& criteria)
    : databases_(databases),
      kind_(criteria.kind),
      table_(kind_ == ReportKind::HostActivity ? HostSession::kTable : ConnectionDetail::kTable) {
    AppendReportFilter(filter_, criteria);
    const Query count = Query{fmt::format("SELECT COUNT(*) FROM {}", table_.name)} + odbc::Where(filter_);
    if (const odbc::Result result = databases_.statistics.Run(count, OnError::Silent); result.Ok())
        count_ = result.Number();
}

const ReportRow* ReportCursor::Row(int64_t place) {
    if (place < 0 || place >= count_.value_or(0)) return nullptr;
    const int64_t first = place - place % kPageRows;
    auto page = std::ranges::find(pages_, first, &Page::first);
    if (page == pages_.end()) {
        pages_.push_front(ReadPage(first));
        if (pages_.size() > kPagesHeld) pages_.pop_back();
        page = pages_.begin();
    }
    return place - first < std::ssize(page->rows) ? &page->rows[place - first] : nullptr;
}

ReportCursor::Page ReportCursor::ReadPage(int64_t first) const {
    const Way way = ShortestWayTo(first);
    std::vector<odbc::Row> rows = databases_.statistics.Run(PageQuery(way), OnError::Silent).rows;
    if (rows.empty()) return {first};
    if (way.backwards) std::ranges::reverse(rows);
    Page page{.first = first, .first_key = KeyOf(rows.front()), .last_key = KeyOf(rows.back())};
    for (const odbc::Row& row : rows) page.rows.push_back(TextsOf(row));
    return page;
}

// Skipped rows cost time; finding a row by its key costs none.
ReportCursor::Way ReportCursor::ShortestWayTo(int64_t first) const {
    Way shortest{.skip = first};
    for (const Page& page : pages_) {
        if (page.rows.empty()) continue;
        const Way way = page.first < first ? Way{page.last_key, false, first - page.first - std::ssize(page.rows)}
                                           : Way{page.first_key, true, page.first - first - kPageRows};
        if (way.skip < shortest.skip) shortest = way;
    }
    return shortest;
}

Query ReportCursor::PageQuery(const Way& way) const {
    const bool numbered = databases_.statistics.IsSqlite();
    const std::span<const std::string_view> order = numbered ? kRowNumber : table_.key;
    std::vector<Query> terms = filter_;
    if (!way.from.empty()) {
        terms.push_back(Query{fmt::format("({}) {} (", fmt::join(order, ", "), way.backwards ? '<' : '>')} +
                        odbc::ValueList(way.from) + Query{")"});
    }
    const std::string direction = way.backwards ? " DESC" : "";
    return Query{fmt::format("SELECT {}{} FROM {}", ColumnList(table_), numbered ? ", rowid" : "", table_.name)} +
           odbc::Where(terms) +
           Query{fmt::format(" ORDER BY {}{} LIMIT ? OFFSET ?", fmt::join(order, direction + ", "), direction),
                 {kPageRows, way.skip}};
}

ReportCursor::Key ReportCursor::KeyOf(const odbc::Row& row) const {
    if (databases_.statistics.IsSqlite()) return {row.Number(table_.columns.size())};
    return KeyValues(table_, kind_ == ReportKind::HostActivity ? ValuesOf(ReadHostSession(row))
                                                               : ValuesOf(ReadConnectionDetail(row)));
}

ReportRow ReportCursor::TextsOf(const odbc::Row& row) const {
    if (kind_ == ReportKind::HostActivity) return RowTexts(databases_.names, ReadHostSession(row));
    return RowTexts(databases_.names, ReadConnectionDetail(row));
}

}  // namespace quorvane::console
