#include "console/logs/ui/records/record_model.h"

#include <algorithm>

#include "platform/gui/icons.h"
#include "platform/gui/text.h"

namespace quorvane::console {

void RecordModel::Show(std::deque<GridRow>& rows, int first, int records) {
    const bool resized = std::max(records, kLeastRows) != rowCount();
    if (resized) beginResetModel();
    rows_ = &rows;
    first_ = first;
    records_ = records;
    if (resized) endResetModel();
    AnnounceHeldRows();
}

void RecordModel::CompleteName(uint32_t address, const std::string& name) {
    if (rows_ == nullptr) return;
    for (GridRow& row : *rows_) {
        for (GridCell& cell : row.cells)
            if (cell.unresolved == address) cell = {name};
    }
    AnnounceHeldRows();
}

void RecordModel::AnnounceHeldRows() {
    const int last = std::min(first_ + std::max(HeldRows(), kLeastRows), rowCount()) - 1;
    emit dataChanged(index(first_, 0), index(last, columnCount() - 1));
    emit headerDataChanged(Qt::Vertical, first_, last);
}

const GridRow* RecordModel::RowAt(int row) const {
    return row >= first_ && row < first_ + HeldRows() ? &(*rows_)[row - first_] : nullptr;
}

int RecordModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : std::max(records_, kLeastRows);
}

int RecordModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : GridRow::kColumnCount;
}

QVariant RecordModel::data(const QModelIndex& index, int role) const {
    const GridRow* row = RowAt(index.row());
    if (row == nullptr) return {};
    const GridCell& cell = row->cells.at(index.column());
    if (role == Qt::DisplayRole) return gui::ToQString(cell.text);
    // A text that its column cuts short is shown whole when the pointer rests on it.
    if (cell.icon == RecordIcon::None)
        return role == Qt::ToolTipRole && !cell.text.empty() ? gui::ToQString(cell.text) : QVariant();
    if (role == Qt::DecorationRole) return gui::Icon(IconName(cell.icon));
    if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) return IconMeaning(cell.icon);
    return {};
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return looks_.columns.at(section).heading;
    if (const GridRow* row = RowAt(section)) return QString::number(row->number);
    return section < records_ ? QString::number(section + 1) : QString();
}

}  // namespace quorvane::console
