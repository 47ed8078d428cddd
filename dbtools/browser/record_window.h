#pragma once

#include <deque>

#include "console/logs/database/record_table.h"
#include "console/logs/record_presenter.h"

namespace quorvane::dbtools {

// The few rows of a selection that a grid keeps in memory, however large the table. Places count from 0.
template <typename Record>
class RecordWindow {
public:
    static constexpr int64_t kRows = 50;
    static constexpr int64_t kStep = 10;

    RecordWindow(const console::CRecordTable<Record>& table, const console::RecordPresenter& presenter)
        : table_(&table), presenter_(&presenter) {}

    // Counts the selection and reads its last rows. Records that are stored later are not part of it.
    void Fill(console::Condition condition);
    bool Holds(int64_t top, int64_t bottom) const;
    // Moves by whole steps until it holds the places from `top` through `bottom`.
    void Reach(int64_t top, int64_t bottom);

    int64_t Count() const { return selection_.count; }
    int64_t First() const { return first_; }
    std::deque<console::GridRow>& Rows() { return rows_; }

private:
    int64_t End() const { return first_ + std::ssize(rows_); }
    void MoveTo(int64_t first, int64_t end);
    std::deque<console::GridRow> Read(int64_t first, int64_t end) const;
    console::Page NearestWayTo(int64_t first, int64_t end) const;

    const console::CRecordTable<Record>* table_;
    const console::RecordPresenter* presenter_;
    console::Condition condition_;
    console::Selection selection_;
    int64_t first_ = 0;
    std::deque<console::GridRow> rows_;
};

}  // namespace quorvane::dbtools
