#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "console/strategy/nat_strategy.h"

namespace quorvane::console {

enum class NatColumn { Number, Local, Global, Priority, Logs, Comment };

// One list of a NAT strategy as rows. It keeps no copy. An empty list shows one blank row, whose assignment is made
// when it is first needed.
class AssignmentModel : public QAbstractTableModel {
public:
    AssignmentModel(CNATStrg& strategy, NatList list, std::vector<NatColumn> columns);

    NatColumn ColumnAt(int column) const { return columns_[column]; }
    NatAssignment GetAssignment(int row) const;
    void SetAssignment(int row, NatAssignment assignment);
    void AppendAssignment();
    void RemoveAssignment(int row);
    // Shows the list anew, after the strategy was changed from outside.
    void Refill();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& cell, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<NatAssignment>& Assignments() const { return strategy_.GetAssignments(list_); }
    QString CellText(int row, NatColumn column) const;
    QVariant CellIcon(int row, NatColumn column) const;
    // The id of the cell's object; kNoObject if there is none, or if it is gone.
    ObjectId CellObject(int row, NatColumn column) const;
    void OnObjectRemoved(ObjectId id);
    void AllRowsChanged();

    CNATStrg& strategy_;
    const NatList list_;
    const std::vector<NatColumn> columns_;
};

}  // namespace quorvane::console
