#include "dbtools/browser/record_window.h"

#include <algorithm>
#include <limits>

namespace quorvane::dbtools {

using console::GridRow;
using console::Page;

template <typename Record>
void RecordWindow<Record>::Fill(console::Condition condition) {
    condition_ = std::move(condition);
    selection_ = table_->Measure(condition_);
    rows_.clear();
    MoveTo(std::max<int64_t>(Count() - kRows, 0), Count());
}

template <typename Record>
bool RecordWindow<Record>::Holds(int64_t top, int64_t bottom) const {
    return top >= first_ && std::min(bottom + 1, Count()) <= End();
}

template <typename Record>
void RecordWindow<Record>::Reach(int64_t top, int64_t bottom) {
    if (Holds(top, bottom)) return;

    const auto whole_steps = [](int64_t places) { return (places + kStep - 1) / kStep * kStep; };
    // A very tall window shows more rows than are kept otherwise.
    const int64_t size = std::max(kRows, bottom - top + kStep);
    const int64_t wanted =
        top < first_ ? first_ - whole_steps(first_ - top) : End() + whole_steps(bottom + 1 - End()) - size;
    const int64_t first = std::clamp<int64_t>(wanted, 0, std::max<int64_t>(Count() - size, 0));
    MoveTo(first, std::min(first + size, Count()));
}

template <typename Record>
void RecordWindow<Record>::MoveTo(int64_t first, int64_t end) {
    std::deque<GridRow> moved;
    const auto append = [&](const auto& begin, const auto& last) { moved.insert(moved.end(), begin, last); };
    const auto read = [&](int64_t from, int64_t to) {
        const std::deque<GridRow> fresh = Read(from, to);
        append(fresh.begin(), fresh.end());
    };
    const int64_t kept_first = std::max(first, first_);
    const int64_t kept_end = std::min(end, End());
    if (kept_first < kept_end) {
        read(first, kept_first);
        append(rows_.begin() + (kept_first - first_), rows_.begin() + (kept_end - first_));
        read(kept_end, end);
    } else {
        read(first, end);
    }
    first_ = first;
    rows_ = std::move(moved);
    for (int64_t place = first; GridRow & row : rows_) row.number = ++place;
}

template <typename Record>
std::deque<GridRow> RecordWindow<Record>::Read(int64_t first, int64_t end) const {
    std::deque<GridRow> rows;
    if (first == end) return rows;
    for (const auto& stored : table_->SelectPage(condition_, NearestWayTo(first, end)))
        rows.push_back(presenter_->ShowRecord(stored));
    return rows;
}

// The database has to walk over every row that is skipped, so start from the nearest place whose ID is known.
template <typename Record>
Page RecordWindow<Record>::NearestWayTo(int64_t first, int64_t end) const {
    const int64_t limit = end - first;
    std::vector<Page> ways = {{Page::Side::After, std::numeric_limits<console::RecordId>::min(), first, limit},
                              {Page::Side::Before, int64_t{selection_.last_id} + 1, Count() - end, limit}};
    if (!rows_.empty() && first >= End()) ways.push_back({Page::Side::After, rows_.back().id, first - End(), limit});
    if (!rows_.empty() && end <= first_) ways.push_back({Page::Side::Before, rows_.front().id, first_ - end, limit});
    return std::ranges::min(ways, {}, &Page::skip);
}

template class RecordWindow<AlertRecord>;
template class RecordWindow<LogRecord>;

}  // namespace quorvane::dbtools
