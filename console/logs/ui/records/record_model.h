#pragma once

#include <deque>

#include <QAbstractTableModel>

#include "console/logs/grid_row.h"
#include "console/logs/ui/records/record_looks.h"

namespace quorvane::console {

// Shows a run of rows, which its owner keeps, as part of a list of records that may be far longer.
class RecordModel : public QAbstractTableModel {
public:
    // A grid has this many rows even while it has no records for them.
    static constexpr int kLeastRows = 50;

    explicit RecordModel(const TableLooks& looks) : looks_(looks) {}

    // To be called whenever `rows` has changed. The first of them is record `first` (from 0) of `records`.
    void Show(std::deque<GridRow>& rows, int first, int records);
    // Puts the name into every cell that still shows the address.
    void CompleteName(uint32_t address, const std::string& name);

    // Null for a row that is empty or not in memory.
    const GridRow* RowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int HeldRows() const { return rows_ ? static_cast<int>(rows_->size()) : 0; }
    void AnnounceHeldRows();

    const TableLooks& looks_;
    std::deque<GridRow>* rows_ = nullptr;
    int first_ = 0;
    int records_ = 0;
};

}  // namespace quorvane::console
