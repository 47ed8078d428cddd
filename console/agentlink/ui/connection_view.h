#pragma once

#include <map>
#include <optional>

#include <QPointer>
#include <QSortFilterProxyModel>
#include <QStackedWidget>

#include "console/agentlink/agent_session.h"
#include "console/agentlink/ui/hosts_model.h"
#include "console/shell/ui/frame/agent_frame.h"

class QListView;
class QMenu;
class QTreeView;

namespace quorvane::console {

// The lower part of an agent's window: the hosts behind the agent, with what they are doing.
class CRealTimeConnectionView : public QStackedWidget {
    Q_OBJECT

public:
    CRealTimeConnectionView(AgentSession& session, const SharedSettings& settings);

    void SetStyle(ViewStyle style);
    void NewUser();

signals:
    void ReportRequested(uint32_t host);

private:
    void SetUpViews();
    void BuildHostMenu();
    void SortBy(int column);
    std::optional<uint32_t> SelectedHost() const;
    void ShowHostMenu(const QPoint& position);
    void OpenConnections(uint32_t host);
    void EditUser(uint32_t host);
    void SuspendUser(uint32_t host);

    AgentSession& session_;
    const SharedSettings& settings_;
    HostsModel hosts_;
    QSortFilterProxyModel sorted_;
    QTreeView* details_;
    QListView* icons_;
    QMenu* host_menu_;
    QAction* suspend_ = nullptr;
    std::map<uint32_t, QPointer<QWidget>> detail_windows_;  // by host
};

}  // namespace quorvane::console
