#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "console/strategy/filter.h"

namespace quorvane::console {

// A strategy's rules as rows. It keeps no copy, so what is shown is what would be saved.
class RuleModel : public QAbstractTableModel {
public:
    RuleModel(CFilter& strategy, QObject* parent);

    const FilterRule& GetRule(int row) const { return strategy_.Rules()[row]; }
    void SetRule(int row, FilterRule rule);
    void InsertRule(int row, FilterRule rule);
    void RemoveRule(int row);
    // Replaces the rules and makes them fit to be edited: there is at least one, each has an action, and none names an
    // object that is gone.
    void Reset(std::vector<FilterRule> rules);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& cell, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void OnObjectRemoved();
    void RowsChanged(int first, int last);

    CFilter& strategy_;
};

}  // namespace quorvane::console
