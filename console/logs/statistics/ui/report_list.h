#pragma once

#include <memory>
#include <optional>

#include <QAbstractTableModel>

#include "console/logs/statistics/report_cursor.h"
#include "platform/gui/row_grid.h"

namespace quorvane::console {

// The list of a report. Its scroll bar spans every matched row; only those that come into view are read.
class CStatisticsListCtrl : public gui::CRowGridCtrl {
public:
    CStatisticsListCtrl();

    // Runs the report and shows its first rows. Gives the number of matches, or none if the database cannot be read.
    std::optional<int64_t> Open(ConsoleDatabases& databases, const ReportCriteria& criteria);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<QAbstractTableModel> rows_;
};

}  // namespace quorvane::console
