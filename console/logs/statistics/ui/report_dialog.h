#pragma once

#include <memory>

#include <QTimer>

#include "console/logs/statistics/ui/report_list.h"
#include "console/logs/statistics/ui/report_printout.h"
#include "platform/gui/dialog.h"

namespace quorvane::console {

// A report in a window of its own, beside which the console stays usable. Closing it while it prints asks whether to
// stop, and a stopped printout is cancelled, never delivered as if whole.
class CConnectionsReportDlg : public gui::Dialog {
public:
    CConnectionsReportDlg(ConsoleDatabases& databases, ReportCriteria criteria);
    ~CConnectionsReportDlg() override;

    // Runs the report again, and shows it from its first row.
    void OpenQuery();

private:
    bool OnCancel() override;
    void ChangeCriteria();
    void Print();
    void PrintSomeRows();
    void ShowState();

    ConsoleDatabases& databases_;
    ReportCriteria criteria_;
    CStatisticsListCtrl* list_ = new CStatisticsListCtrl;
    QLabel* matched_ = gui::Label();
    QPushButton* criteria_button_ = AddButton("&Selection criteria", this, &CConnectionsReportDlg::ChangeCriteria);
    QPushButton* print_button_ = AddButton("&Print", this, &CConnectionsReportDlg::Print);
    std::unique_ptr<ReportPrintout> printout_;
    QTimer print_turns_;
};

}  // namespace quorvane::console
