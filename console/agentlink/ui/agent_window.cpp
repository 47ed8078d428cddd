#include "console/agentlink/ui/agent_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>

#include "console/agentlink/ui/partner_keys_dialog.h"
#include "console/shell/ui/agent_editor.h"
#include "platform/gui/form.h"
#include "platform/gui/help_window.h"
#include "platform/gui/icons.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

using gui::Label;
using gui::ToQString;

// The curves are areas, the later ones in front: what shows of the first is the frames that were not passed.
constexpr const char* kCurveNames[] = {"All", "Passed", "Stopped"};
constexpr int kGraphSteps = 15;
constexpr uint16_t kFullGauge = 100;
constexpr QSize kGraphSize(230, 96);
constexpr int kPictureSize = 56;

// Wide enough for `widest`, and no wider whatever it is told to show, so that the pane keeps its shape.
QLabel* Readout(const QString& widest) {
    QLabel* label = Label();
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest));
    return label;
}

QLabel* Legend() {
    QString text;
    for (size_t curve = 0; const char* name : kCurveNames) {
        text +=
            QString("<font color=%1>&#9632;</font>&nbsp;%2 ").arg(gui::CGraphPanel::CurveColour(curve++).name(), name);
    }
    return new QLabel(text);
}

}  // namespace

CAgentWindow::CAgentWindow(AgentSession& session) : session_(session) {
    auto* column = new QVBoxLayout(this);
    QHBoxLayout* boxes = gui::Row({BuildTrafficBox(), BuildAgentBox(), BuildUsersBox()});
    boxes->setStretch(1, 1);
    column->addLayout(boxes);
    column->addLayout(BuildButtons());

    connect(&session, &AgentSession::StateChanged, this, &CAgentWindow::ShowState);
    connect(&session, &AgentSession::CountersChanged, this, &CAgentWindow::ShowCounters);
    connect(&session, &AgentSession::TrafficSampled, this, &CAgentWindow::ShowTraffic);
    connect(&session, &AgentSession::PublicKeysReceived, this, &CAgentWindow::ShowPublicKeys);
    connect(&session.Connections(), &CRealTimeConnectionsContainer::Changed, this, &CAgentWindow::ShowUsers);
    ShowState();
    ShowCounters();
    ShowUsers();
}

void CAgentWindow::SetUsersShown(bool shown) {
    monitor_users_->setText(shown ? "Hide users" : "Monitor users");
}

QWidget* CAgentWindow::BuildTrafficBox() {
    graph_ = new gui::CGraphPanel(std::ssize(kCurveNames), kGraphSteps);
    connect(graph_, &gui::CGraphPanel::DoubleClicked, this, &CAgentWindow::EditAgentSettings);
    no_traffic_ = Label();
    no_traffic_->setAlignment(Qt::AlignCenter);
    no_traffic_->setFrameShape(QFrame::StyledPanel);
    traffic_ = new QStackedWidget;
    traffic_->addWidget(no_traffic_);
    traffic_->addWidget(graph_);
    traffic_->setFixedSize(kGraphSize);

    interval_ = Label();
    QVBoxLayout* column = gui::Column({traffic_});
    column->addLayout(gui::Row({interval_, gui::kStretch, Legend()}));
    traffic_box_ = gui::Group("Traffic");
    traffic_box_->setLayout(column);
    return traffic_box_;
}

QWidget* CAgentWindow::BuildAgentBox() {
    const QString widest_strategy = "MMMMMMMM 00/00/00. 00:00:00";
    QGroupBox* box = gui::Group("Status");
    auto* form = new gui::Form(box);
    address_ = form->Add("Agent", Readout(widest_strategy));
    firewall_strategy_ = form->Add("Firewall Strategy", Readout(widest_strategy));
    nat_strategy_ = form->Add("NAT Strategy", Readout(widest_strategy));
    polling_ = form->Add("Polling interval (secs.)", Label());
    log_entries_ = form->Add("Number of log entries:", Label());
    return box;
}

QWidget* CAgentWindow::BuildUsersBox() {
    QGroupBox* box = gui::Group("Users");
    auto* form = new gui::Form(box);
    users_ = form->Add("Number of users", Label());
    active_users_ = form->Add("Active users", Label());
    connections_ = form->Add("Connections", Label());
    max_bandwidth_ = form->Add("Max. bandwidth:(Kbit/sec)", Label());
    bandwidth_ = form->Add("Bandwidth allocated (%)", Readout("00000"));
    gauge_ = form->Add(new gui::CGauge(kFullGauge));
    return box;
}

QLayout* CAgentWindow::BuildButtons() {
    const auto button = [this](const QString& icon, const QString& text, auto slot) {
        QPushButton* made = gui::Button(text, this, slot);
        made->setIcon(gui::Icon(icon));
        return made;
    };
    return gui::Row({
        commands_ = button("command", "Commands", &CAgentWindow::CommandsClicked),
        button("settings", "Agent settings", &CAgentWindow::EditAgentSettings),
        wizard_ = button("wizard", "Wizard", &CAgentWindow::WizardClicked),
        partners_ = button("vpn", "VPN partners", &CAgentWindow::AskForPublicKeys),
        gui::kStretch,
        monitor_users_ = button("user_group", "Monitor users", &CAgentWindow::MonitorUsersClicked),
        button("add", "New user", &CAgentWindow::NewUserClicked),
        button("help", "Help", [this] { gui::ShowHelp("agents.md#the-agent-window", this); }),
    });
}

void CAgentWindow::ShowState() {
    const bool online = session_.IsConnected();
    const bool commanding = online && session_.IsCommander();
    commands_->setEnabled(commanding);
    wizard_->setEnabled(commanding);
    partners_->setEnabled(commanding && session_.Offers(Facility::Vpn) && !asking_for_keys_ && !keys_dialog_);

    if (!online) graph_->ClearPoints();
    no_traffic_->setPixmap(gui::Icon(online ? "suspend" : "offline").pixmap(kPictureSize));
    traffic_->setCurrentIndex(online && !session_.IsSuspended());
    WriteDialogData();
}

void CAgentWindow::WriteDialogData() {
    const AgentSettings& settings = session_.Settings();
    address_->setText(ToQString(settings.host_name.empty() ? hostadtoa(settings.address) : settings.host_name));
    interval_->setText(QString("Pkts/%1 sec.").arg(settings.polling_interval));
    polling_->setNum(settings.polling_interval);
    max_bandwidth_->setNum(settings.max_bandwidth);
}

void CAgentWindow::ShowCounters() {
    const AgentCounters& counters = session_.Counters();
    firewall_strategy_->setText(ToQString(counters.FirewallStrategy()));
    nat_strategy_->setText(ToQString(counters.NatStrategy()));
    log_entries_->setText(QString::number(counters.LogEntries()));
}

void CAgentWindow::ShowTraffic(const TrafficSample& sample) {
    graph_->AddPoints(std::array{sample.passed + sample.stopped, sample.passed, sample.stopped});
}

void CAgentWindow::ShowUsers() {
    const CRealTimeConnectionsContainer& hosts = session_.Connections();
    users_->setText(QString::number(hosts.Hosts().size()));
    active_users_->setText(QString::number(hosts.ActiveHostCount()));
    connections_->setText(QString::number(hosts.ConnectionCount()));
    bandwidth_->setText(QString::number(hosts.Bandwidth(), 'f', 1));
    gauge_->SetProgress(kFullGauge, static_cast<uint16_t>(hosts.Bandwidth()));
}

void CAgentWindow::EditAgentSettings() {
    const QPointer session(&session_);
    const ObjectId saved = RunObjectEditor<AgentEditor>(CAgent(session_.Store()), session_.AgentId(), window());
    if (saved != kNoObject && session) session->ReloadAgent();
}

void CAgentWindow::AskForPublicKeys() {
    asking_for_keys_ = true;
    ShowState();
    session_.Run(Command{{Request::GetPublicKeys}}, [self = QPointer(this)](const CommandResult&) {
        if (!self) return;
        self->asking_for_keys_ = false;
        self->ShowState();
    });
}

void CAgentWindow::ShowPublicKeys(const CryptProperties& keys) {
    auto* dialog = new PartnerKeysDialog(session_.AgentName(), keys, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this] {
        keys_dialog_ = nullptr;
        ShowState();
    });
    keys_dialog_ = dialog;
    dialog->show();
}

}  // namespace quorvane::console
