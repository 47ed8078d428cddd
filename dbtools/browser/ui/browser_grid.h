#pragma once

#include <map>
#include <memory>

#include "console/logs/ui/records/record_grid.h"
#include "console/shell/db_request.h"
#include "console/shell/object_store.h"
#include "dbtools/browser/browser_presenter.h"
#include "dbtools/browser/record_filter.h"
#include "dbtools/browser/record_window.h"
#include "dbtools/browser/ui/printout.h"
#include "dbtools/browser/ui/standby_dialog.h"

namespace quorvane::dbtools {

// What the browser's grids work with.
struct BrowserServices {
    BrowserServices(console::CODBCConnection& connection, console::ObjectStore& objects)
        : database(connection), store(objects) {}

    console::CODBCConnection& database;
    console::ObjectStore& store;
    const console::NameTables names{database};
    const BrowserPresenter presenter{names};
};

// What the main dialog asks of whichever grid it shows.
class BrowserTable {
public:
    virtual ~BrowserTable() = default;

    virtual QWidget& Grid() = 0;
    virtual const console::TableLooks& Looks() const = 0;
    // Reads the selection anew and shows its last 50 records.
    virtual void Fill(CStandbyDlg& standby) = 0;
    virtual void ShowDetails() = 0;
    virtual void EditFilter() = 0;
    virtual void DeleteAll() = 0;
    virtual std::unique_ptr<Printout> Print(std::unique_ptr<QPagedPaintDevice> device) = 0;
};

// The records of a table that pass a filter. The scroll bar spans them all, but only those in view are in memory.
template <typename Record>
class CBrowserGrid : public console::CRecordGrid<Record>, public BrowserTable {
public:
    // `status` says when the database is being read.
    CBrowserGrid(const BrowserServices& services, QLabel& status);

    QWidget& Grid() override { return *this; }
    const console::TableLooks& Looks() const override { return console::LooksOf<Record>(); }
    void Fill(CStandbyDlg& standby) override;
    void ShowDetails() override;
    void EditFilter() override;
    void DeleteAll() override;
    std::unique_ptr<Printout> Print(std::unique_ptr<QPagedPaintDevice> device) override;

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReadRowsInView();
    void ShowWindow();
    void LookUpNames();
    void OnLookupReply(uint32_t address, const std::optional<console::LookupEntry>& host);

    const BrowserServices& services_;
    QLabel& status_;
    CRecordFilter filter_;
    RecordWindow<Record> window_{this->Table(), this->Presenter()};
    bool filling_ = false;
    std::map<uint32_t, std::unique_ptr<console::CDBRequest>> lookups_;
};

using CBrowserAlertsGrid = CBrowserGrid<AlertRecord>;
using CBrowserLogsGrid = CBrowserGrid<LogRecord>;

}  // namespace quorvane::dbtools
