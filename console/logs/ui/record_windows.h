#pragma once

#include <string>

#include <QPointer>

#include "console/logs/ui/live_grid.h"
#include "console/shell/ui/frame/main_frame.h"

namespace quorvane::console {

// The contents of the alerts window or of the logs window: a grid under its heading and its three buttons.
template <typename Record>
class CGridFormDlg : public QWidget {
public:
    explicit CGridFormDlg(GridServices& services);

    void AddNewRecord(const Message& message, const std::string& agent) { grid_->AddNewRecord(message, agent); }

private:
    LiveGrid<Record>* grid_;
};

using CAlertView = CGridFormDlg<AlertRecord>;
using CLogsView = CGridFormDlg<LogRecord>;

// Puts the alerts window and the logs window into the main frame, and takes what the agents send for them.
class RecordWindows : public QObject {
    Q_OBJECT

public:
    RecordWindows(CCommunWnd& frame, CODBCConnection& database, NameResolver& resolver);

    void AddNewAlert(const Message& alert, const std::string& agent);
    void AddNewLog(const Message& reply, const std::string& agent);

signals:
    // The Action button: the agent's Commands dialog is to offer this temporary rule.
    void ActionRequested(quorvane::console::ObjectId agent, const quorvane::console::CommandPreset& preset);

private:
    GridServices services_;
    QPointer<CAlertView> alerts_{new CAlertView(services_)};
    QPointer<CLogsView> logs_{new CLogsView(services_)};
};

}  // namespace quorvane::console
