#include "console/logs/ui/record_windows.h"

#include "console/logs/ui/records/table_heading.h"
#include "platform/gui/form.h"

namespace quorvane::console {

template <typename Record>
CGridFormDlg<Record>::CGridFormDlg(GridServices& services) : grid_(new LiveGrid<Record>(services)) {
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(
        gui::Row({new TableHeading(LooksOf<Record>()), gui::Button("&History", grid_, [this] { grid_->ShowHistory(); }),
                  gui::Button("&Detail", grid_, [this] { grid_->ShowDetails(); }),
                  gui::Button("&Action", grid_, [this] { grid_->ActOnRecord(); })}));
    layout->addWidget(grid_);
    setFocusProxy(grid_);
}

template class CGridFormDlg<AlertRecord>;
template class CGridFormDlg<LogRecord>;

RecordWindows::RecordWindows(CCommunWnd& frame, CODBCConnection& database, NameResolver& resolver)
    : services_{database, frame.Store(), resolver,
                [this](ObjectId agent, const CommandPreset& preset) { emit ActionRequested(agent, preset); }} {
    frame.AddAlertsWindow(alerts_);
    frame.AddLogsWindow(logs_);
}

// The frame destroys its windows first at exit, while agents may still be sending.
void RecordWindows::AddNewAlert(const Message& alert, const std::string& agent) {
    if (alerts_) alerts_->AddNewRecord(alert, agent);
}

void RecordWindows::AddNewLog(const Message& reply, const std::string& agent) {
    if (logs_) logs_->AddNewRecord(reply, agent);
}

}  // namespace quorvane::console
