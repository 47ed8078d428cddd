#pragma once

#include <array>
#include <memory>

#include <QStackedWidget>
#include <QTimer>

#include "console/logs/ui/records/table_heading.h"
#include "dbtools/browser/ui/browser_grid.h"
#include "platform/gui/dialog.h"

namespace quorvane::dbtools {

inline constexpr char kViewerTitle[] = "Database Viewer";

// The browser's connection. It says nothing if it cannot be opened, and tells of every statement that fails: each
// was asked for.
console::CODBCConnection OpenBrowserDatabase();

// The browser's main window: two grids, of which it shows one at a time.
class CDbViewerDlg : public gui::Dialog {
public:
    CDbViewerDlg(console::CODBCConnection& database, console::ObjectStore& store, bool show_logs);
    ~CDbViewerDlg() override;

protected:
    bool OnCancel() override;

private:
    enum Table { kAlerts, kLogs };

    BrowserTable& Shown() { return *tables_.at(grids_->currentIndex()); }
    void ShowTable(Table table);
    void OnPrint();
    void PrintStep();
    void EndPrinting();
    void ShowPrinting(bool printing);

    BrowserServices services_;
    console::TableHeading* heading_;
    QStackedWidget* grids_ = new QStackedWidget;
    std::array<BrowserTable*, 2> tables_;
    QPushButton* filter_;
    QPushButton* delete_all_;
    QPushButton* switch_;
    QPushButton* print_;
    QTimer idle_;
    std::unique_ptr<Printout> printout_;
};

}  // namespace quorvane::dbtools
