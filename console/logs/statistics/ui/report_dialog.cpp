#include "console/logs/statistics/ui/report_dialog.h"

#include <QGuiApplication>
#include <fmt/format.h>

#include "console/logs/statistics/ui/criteria_dialog.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr int kRowsPerTurn = 32;
constexpr int kLinesOfList = 26;

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

CConnectionsReportDlg::CConnectionsReportDlg(ConsoleDatabases& databases, ReportCriteria criteria)
    : Dialog("Connections report", "statistics.md#connections-report", nullptr, kClose),
      databases_(databases),
      criteria_(std::move(criteria)) {
    list_->setMinimumHeight(kLinesOfList * fontMetrics().lineSpacing());
    matched_->setObjectName("Matched");
    Body().addWidget(list_, 1);
    Body().addWidget(matched_);
    connect(&print_turns_, &QTimer::timeout, this, &CConnectionsReportDlg::PrintSomeRows);
    OpenQuery();
    resize(sizeHint());
}

// Whatever ends the window, the console's own end included, leaves no half printout behind.
CConnectionsReportDlg::~CConnectionsReportDlg() {
    if (printout_) printout_->Cancel();
}

void CConnectionsReportDlg::OpenQuery() {
    const WaitCursor waiting;
    const std::optional<int64_t> count = list_->Open(databases_, criteria_);
    matched_->setText(count ? QString("%1 matched entries").arg(*count) : "The statistics database cannot be read.");
    ShowState();
}

void CConnectionsReportDlg::ChangeCriteria() {
    auto* dialog = new CSelectionCriteriaDlg(criteria_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        criteria_ = dialog->Criteria();
        OpenQuery();
    });
    dialog->open();
}

void CConnectionsReportDlg::Print() {
    std::unique_ptr<QPagedPaintDevice> device = gui::ChoosePrinter(this);
    if (!device) return;
    ReportCursor cursor(databases_, criteria_);
    if (!cursor.MatchedCount()) return OpenQuery();
    printout_ = std::make_unique<ReportPrintout>(std::move(device), std::move(cursor), criteria_.kind);
    print_turns_.start();
    ShowState();
}

void CConnectionsReportDlg::PrintSomeRows() {
    int rows = 0;
    while (rows < kRowsPerTurn && printout_->PrintNextRow()) ++rows;
    if (rows == kRowsPerTurn) return ShowState();

    print_turns_.stop();
    const bool whole = printout_->Finish();
    printout_.reset();
    ShowState();
    if (!whole) ShowError("The report could not be printed in full.");
}

bool CConnectionsReportDlg::OnCancel() {
    if (!printout_) return true;
    print_turns_.stop();  // the printout waits for the answer
    if (!AskYesNo(fmt::format("The report is still being printed ({} of {} items). Stop printing and cancel the "
                              "printout?",
                              printout_->RowsPrinted(), printout_->MatchedCount()))) {
        print_turns_.start();
        return false;
    }
    printout_->Cancel();
    printout_.reset();
    ShowState();
    return true;
}

void CConnectionsReportDlg::ShowState() {
    for (QPushButton* button : {criteria_button_, print_button_}) button->setEnabled(!printout_);
    if (printout_) return setWindowTitle(QString("Printing... %1 items").arg(printout_->RowsPrinted() + 1));
    setWindowTitle(criteria_.kind == ReportKind::HostActivity ? "Host activity report" : "Detailed connections report");
}

}  // namespace quorvane::console
