#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "console/logs/database/console_databases.h"
#include "console/logs/statistics/report_criteria.h"
#include "console/logs/statistics/report_texts.h"

namespace quorvane::console {

// The rows of a report, counted from 0, of which only a few pages are in memory. Each page is read by a statement of
// its own: a driver's cursor would load the whole result, and keep the database from being closed for a backup.
class ReportCursor {
public:
    static constexpr int64_t kPageRows = 64;

    // Counts the rows that match.
    ReportCursor(ConsoleDatabases& databases, const ReportCriteria& criteria);

    // None if the database could not be read.
    std::optional<int64_t> MatchedCount() const { return count_; }
    // Null if the row cannot be read. Valid until the next call.
    const ReportRow* Row(int64_t place);

private:
    using Key = std::vector<odbc::Value>;

    struct Page {
        int64_t first;
        std::vector<ReportRow> rows = {};  // fewer than it has places if they could not be read
        Key first_key = {};
        Key last_key = {};
    };

    // Where to count from to find a page: the start of the report, or a row at the edge of a page in memory.
    struct Way {
        Key from = {};
        bool backwards = false;
        int64_t skip = 0;
    };

    Page ReadPage(int64_t first) const;
    Way ShortestWayTo(int64_t first) const;
    odbc::Query PageQuery(const Way& way) const;
    Key KeyOf(const odbc::Row& row) const;
    ReportRow TextsOf(const odbc::Row& row) const;

    ConsoleDatabases& databases_;
    const ReportKind kind_;
    const StatisticsTable& table_;
    std::vector<odbc::Query> filter_;
    std::optional<int64_t> count_;
    std::deque<Page> pages_;  // the latest first
};

}  // namespace quorvane::console
