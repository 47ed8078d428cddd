#include "console/logs/statistics/ui/report_list.h"

#include <algorithm>
#include <climits>

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

using Columns = std::array<gui::GridColumn, kReportColumns>;

const Columns& ColumnsOf(ReportKind kind) {
    static const Columns kActivity = {{{"Date", 12},
                                       {"Host", 28},
                                       {"Sent bytes", 12},
                                       {"Received bytes", 15},
                                       {"First connection", 16},
                                       {"Last connection", 16},
                                       {"Activity time", 13},
                                       {"Agent", 20}}};
    static const Columns kDetails = {{{"Source", 21},
                                      {"Destination", 21},
                                      {"Service", 12},
                                      {"Sent bytes", 12},
                                      {"Received bytes", 15},
                                      {"Started", 17},
                                      {"Ended", 17},
                                      {"Agent", 17}}};
    return kind == ReportKind::HostActivity ? kActivity : kDetails;
}

class ReportModel : public QAbstractTableModel {
public:
    ReportModel(ConsoleDatabases& databases, const ReportCriteria& criteria)
        : columns_(ColumnsOf(criteria.kind)), cursor_(databases, criteria) {}

    std::optional<int64_t> MatchedCount() const { return cursor_.MatchedCount(); }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(std::min<int64_t>(MatchedCount().value_or(0), INT_MAX));
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kReportColumns; }

    QVariant data(const QModelIndex& index, int role) const override {
        const ReportRow* row = role == Qt::DisplayRole || role == Qt::ToolTipRole ? cursor_.Row(index.row()) : nullptr;
        return row ? gui::ToQString(row->at(index.column())) : QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        return orientation == Qt::Horizontal && role == Qt::DisplayRole ? columns_.at(section).heading : QVariant();
    }

private:
    const Columns& columns_;
    mutable ReportCursor cursor_;
};

}  // namespace

CStatisticsListCtrl::CStatisticsListCtrl() {
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    // Rows are read for where the thumb is dropped, not for every place that it passes.
    verticalScrollBar()->setTracking(false);
}

std::optional<int64_t> CStatisticsListCtrl::Open(ConsoleDatabases& databases, const ReportCriteria& criteria) {
    auto rows = std::make_unique<ReportModel>(databases, criteria);
    const std::optional<int64_t> count = rows->MatchedCount();
    setModel(rows.get());
    rows_ = std::move(rows);

    std::vector<int> widths;
    for (const gui::GridColumn& column : ColumnsOf(criteria.kind)) widths.push_back(column.width);
    SetColumnWidths(widths);
    scrollToTop();
    return count;
}

void CStatisticsListCtrl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Home: SetCurrentCell(0); return scrollToTop();
        case Qt::Key_End: SetCurrentCell(model()->rowCount() - 1); return scrollToBottom();
        case Qt::Key_Return:
        case Qt::Key_Enter: return event->ignore();  // for the dialog
        default: CRowGridCtrl::keyPressEvent(event);
    }
}

}  // namespace quorvane::console
