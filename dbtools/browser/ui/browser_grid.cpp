#include "dbtools/browser/ui/browser_grid.h"

#include <set>

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>

#include "dbtools/browser/ui/filter_dialog.h"
#include "platform/address.h"
#include "platform/messages/message_box.h"

namespace quorvane::dbtools {
namespace {

constexpr char kPleaseWait[] = "Please wait...";

}  // namespace

template <typename Record>
CBrowserGrid<Record>::CBrowserGrid(const BrowserServices& services, QLabel& status)
    : console::CRecordGrid<Record>(services.database, services.presenter), services_(services), status_(status) {}

template <typename Record>
void CBrowserGrid<Record>::Fill(CStandbyDlg& standby) {
    {
        const QScopedValueRollback guard(filling_, true);
        // The grid is painted meanwhile, from the window that it has.
        RecordWindow<Record> fresh = window_;
        standby.WaitFor([&] { fresh.Fill(filter_.MakeCondition<Record>()); });
        window_ = std::move(fresh);
        ShowWindow();
        this->doItemsLayout();
        const int first = static_cast<int>(window_.First());
        this->SetCurrentCell(first);
        this->verticalScrollBar()->setValue(first);
    }
    ReadRowsInView();
}

template <typename Record>
void CBrowserGrid<Record>::scrollContentsBy(int dx, int dy) {
    console::CRecordGrid<Record>::scrollContentsBy(dx, dy);
    ReadRowsInView();
}

template <typename Record>
void CBrowserGrid<Record>::resizeEvent(QResizeEvent* event) {
    console::CRecordGrid<Record>::resizeEvent(event);
    ReadRowsInView();
}

template <typename Record>
void CBrowserGrid<Record>::ReadRowsInView() {
    const int top = this->verticalScrollBar()->value();
    const int bottom = top + this->viewport()->height() / this->verticalHeader()->defaultSectionSize();
    if (filling_ || window_.Holds(top, bottom)) return;

    const QString caption = status_.text();
    status_.setText("Accessing  data base ...");
    status_.repaint();
    window_.Reach(top, bottom);
    status_.setText(caption);
    ShowWindow();
}

template <typename Record>
void CBrowserGrid<Record>::ShowWindow() {
    this->Model().Show(window_.Rows(), static_cast<int>(window_.First()), static_cast<int>(window_.Count()));
    LookUpNames();
}

template <typename Record>
void CBrowserGrid<Record>::LookUpNames() {
    const std::set<uint32_t> wanted = console::UnresolvedAddresses(window_.Rows());
    std::erase_if(lookups_, [&](const auto& lookup) { return !wanted.contains(lookup.first); });
    for (const uint32_t address : wanted) {
        if (lookups_.contains(address)) continue;
        lookups_[address] =
            std::make_unique<console::CDBRequest>(console::CDBRequest::Kind::Host, address,
                                                  [this, address](const auto& host) { OnLookupReply(address, host); });
    }
}

template <typename Record>
void CBrowserGrid<Record>::OnLookupReply(uint32_t address, const std::optional<console::LookupEntry>& host) {
    // An address without a name is cached too, so that nobody looks it up again.
    const std::string name = host ? host->name : hostadtoa(address);
    this->Model().CompleteName(address, name);
    services_.names.InsertNetName(address, name);
    lookups_.erase(address);
}

template <typename Record>
void CBrowserGrid<Record>::ShowDetails() {
    this->scrollTo(this->currentIndex());  // its row may have been scrolled out of memory
    console::CRecordGrid<Record>::ShowDetails();
}

template <typename Record>
void CBrowserGrid<Record>::EditFilter() {
    const FilterLooks& looks = std::is_same_v<Record, AlertRecord> ? kAlertFilterLooks : kLogFilterLooks;
    FilterDialog dialog(
        looks, filter_, services_.store, [this] { return this->Table().ReadTimeRange(); }, this);
    dialog.Run();
    // The grid must never show another selection than the one that Delete All would remove.
    if (!dialog.FilterChanged()) return;
    CStandbyDlg standby(kPleaseWait, this->window());
    Fill(standby);
}

template <typename Record>
void CBrowserGrid<Record>::DeleteAll() {
    if (window_.Count() == 0) return;
    const MessageBox question{.text = "Are you sure you want to delete all displayed entries?",
                              .icon = MessageIcon::Stop,
                              .buttons = MessageButtons::YesNo};
    if (ShowMessage(question) != Answer::Yes) return;
    CStandbyDlg standby(kPleaseWait, this->window());
    bool deleted = false;
    standby.WaitFor([&] { deleted = this->Table().DeleteAll(filter_.MakeCondition<Record>()); });
    if (deleted) Fill(standby);
}

template <typename Record>
std::unique_ptr<Printout> CBrowserGrid<Record>::Print(std::unique_ptr<QPagedPaintDevice> device) {
    if (!filter_.KnowsTimeRange()) filter_.SetTimeRange(this->Table().ReadTimeRange());
    return StartPrintout(std::move(device), Listing<Record>(services_.database, filter_));
}

template class CBrowserGrid<AlertRecord>;
template class CBrowserGrid<LogRecord>;

}  // namespace quorvane::dbtools
