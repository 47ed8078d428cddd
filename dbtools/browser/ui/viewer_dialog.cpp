#include "dbtools/browser/ui/viewer_dialog.h"

#include "console/logs/database/schema.h"
#include "console/logs/ui/records/database_error_box.h"
#include "platform/messages/message_box.h"

namespace quorvane::dbtools {
namespace {

constexpr int kOpeningHeight = 620;
constexpr int kRoomForLongRowNumbers = 50;

}  // namespace

console::CODBCConnection OpenBrowserDatabase() {
    return {console::kLogDatabaseSchema.data_source,
            {.show_error = console::QueuedErrorBoxes(), .show_open_error = false, .one_error_per_outage = false}};
}

CDbViewerDlg::CDbViewerDlg(console::CODBCConnection& database, console::ObjectStore& store, bool show_logs)
    : Dialog(kViewerTitle, "databases.md#database-viewer", nullptr, kClose),
      services_(database, store),
      heading_(new console::TableHeading(console::LooksOf<AlertRecord>())),
      tables_{new CBrowserAlertsGrid(services_, heading_->Caption()),
              new CBrowserLogsGrid(services_, heading_->Caption())},
      filter_(gui::Button("F&ilter", this, [this] { Shown().EditFilter(); })),
      delete_all_(gui::Button("D&elete All", this, [this] { Shown().DeleteAll(); })),
      switch_(gui::Button({}, this, [this] { ShowTable(grids_->currentIndex() == kAlerts ? kLogs : kAlerts); })),
      print_(gui::Button("Print", this, &CDbViewerDlg::OnPrint)) {
    setWindowFlags(Qt::Window);
    QPushButton* detail = gui::Button("De&tail", this, [this] { Shown().ShowDetails(); });
    Body().addLayout(gui::Row({heading_, detail, filter_, delete_all_, switch_, print_}));
    Body().addWidget(grids_, 1);
    for (BrowserTable* table : tables_) grids_->addWidget(&table->Grid());
    ShowTable(show_logs ? kLogs : kAlerts);
    connect(&idle_, &QTimer::timeout, this, &CDbViewerDlg::PrintStep);

    CStandbyDlg standby("Please standby while initializing.", nullptr);
    for (BrowserTable* table : tables_) table->Fill(standby);
    resize(sizeHint().width() + kRoomForLongRowNumbers, kOpeningHeight);
}

// The grids use the services, so they cannot wait for the base class to delete them.
CDbViewerDlg::~CDbViewerDlg() {
    if (printout_) printout_->Cancel();  // a listing cut short by the program's end is never sent as if whole
    delete grids_;
}

// Stop ends a listing early and prints what it has; closing the window asks, and cancels the listing instead.
bool CDbViewerDlg::OnCancel() {
    if (!printout_) return true;
    idle_.stop();  // the listing waits for the answer
    if (!AskYesNo("The listing is still being printed. Stop printing and cancel the printout?")) {
        idle_.start();
        return false;
    }
    std::exchange(printout_, nullptr)->Cancel();
    ShowPrinting(false);
    setWindowTitle(kViewerTitle);
    return true;
}

void CDbViewerDlg::ShowTable(Table table) {
    grids_->setCurrentIndex(table);
    heading_->Show(Shown().Looks());
    switch_->setText(table == kAlerts ? "&Show logs" : "&Show alerts");
    Shown().Grid().setFocus();
}

void CDbViewerDlg::OnPrint() {
    if (printout_) return EndPrinting();
    std::unique_ptr<QPagedPaintDevice> device = gui::ChoosePrinter(this);
    if (!device) return;
    printout_ = Shown().Print(std::move(device));
    ShowPrinting(true);
    idle_.start();
}

void CDbViewerDlg::PrintStep() {
    if (!printout_->Step()) return EndPrinting();
    setWindowTitle(QString("Printing... :%1 entries").arg(printout_->Entries()));
}

void CDbViewerDlg::EndPrinting() {
    idle_.stop();
    const bool printed = std::exchange(printout_, nullptr)->Finish();
    ShowPrinting(false);
    setWindowTitle(kViewerTitle);
    if (!printed) ShowError("The listing could not be printed.");
}

void CDbViewerDlg::ShowPrinting(bool printing) {
    for (QPushButton* button : {filter_, delete_all_, switch_}) button->setEnabled(!printing);
    print_->setText(printing ? "Stop" : "Print");
}

}  // namespace quorvane::dbtools
