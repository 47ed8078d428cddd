#pragma once

#include <QWidget>

#include "console/agentlink/agent_session.h"
#include "platform/gui/gauge.h"
#include "platform/gui/graph_panel.h"

class QLabel;
class QLayout;
class QPushButton;
class QStackedWidget;

namespace quorvane::console {

// The upper part of an agent's window: its traffic, its strategies and the buttons that command it.
class CAgentWindow : public QWidget {
    Q_OBJECT

public:
    explicit CAgentWindow(AgentSession& session);

    // All that the most compact form of the window shows.
    QWidget* TrafficBox() const { return traffic_box_; }
    void SetUsersShown(bool shown);

signals:
    void CommandsClicked();
    void MonitorUsersClicked();
    void NewUserClicked();
    void WizardClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent*) override { EditAgentSettings(); }

private:
    QWidget* BuildTrafficBox();
    QWidget* BuildAgentBox();
    QWidget* BuildUsersBox();
    QLayout* BuildButtons();
    void ShowState();
    void WriteDialogData();
    void ShowCounters();
    void ShowTraffic(const TrafficSample& sample);
    void ShowUsers();
    void EditAgentSettings();
    void AskForPublicKeys();
    void ShowPublicKeys(const CryptProperties& keys);

    AgentSession& session_;
    bool asking_for_keys_ = false;
    QPointer<QWidget> keys_dialog_;

    QWidget* traffic_box_ = nullptr;
    QStackedWidget* traffic_ = nullptr;
    gui::CGraphPanel* graph_ = nullptr;
    QLabel* no_traffic_ = nullptr;
    QLabel* interval_ = nullptr;

    QLabel* address_ = nullptr;
    QLabel* firewall_strategy_ = nullptr;
    QLabel* nat_strategy_ = nullptr;
    QLabel* polling_ = nullptr;
    QLabel* log_entries_ = nullptr;

    gui::CGauge* gauge_ = nullptr;
    QLabel* bandwidth_ = nullptr;
    QLabel* max_bandwidth_ = nullptr;
    QLabel* connections_ = nullptr;
    QLabel* active_users_ = nullptr;
    QLabel* users_ = nullptr;

    QPushButton* commands_ = nullptr;
    QPushButton* wizard_ = nullptr;
    QPushButton* partners_ = nullptr;
    QPushButton* monitor_users_ = nullptr;
};

}  // namespace quorvane::console
