#include "console/agentlink/ui/connection_dialog.h"

#include <QAction>
#include <fmt/format.h>

#include "console/agentlink/ui/command_dialog.h"
#include "console/agentlink/ui/host_dialogs.h"
#include "platform/gui/text.h"

namespace quorvane::console {

CConnectionDlg::CConnectionDlg(AgentSession& session, const SharedSettings& settings, uint32_t host, QWidget* view)
    : Dialog("Connection", "agents.md#connections-of-a-host", view, kClose),
      session_(session),
      host_(host),
      connections_(session.Connections(), host, settings) {
    setAttribute(Qt::WA_DeleteOnClose);
    list_->setModel(&connections_);
    list_->SetColumnWidths({28, 12, 11, 11, 13, 12});
    Body().addWidget(list_, 1);
    AddCommand("&Suspend connection", &CConnectionDlg::OnSuspendConnection);
    AddCommand("&Temporary rule", &CConnectionDlg::OnTemporaryRule);
    if (session.IsCommander()) list_->setContextMenuPolicy(Qt::ActionsContextMenu);

    using Container = CRealTimeConnectionsContainer;
    Container* hosts = &session.Connections();
    connect(hosts, &Container::Refreshed, this, &CConnectionDlg::ShowTitle);
    connect(hosts, &Container::NameResolved, this, [this](uint32_t address) {
        if (address == host_) ShowTitle();
    });
    connect(hosts, &Container::Changed, this, [this, hosts] {
        if (!hosts->FindHost(host_) || !session_.IsConnected()) close();
    });
    ShowTitle();
    resize(sizeHint());
}

// As a button and in the list's menu.
void CConnectionDlg::AddCommand(const QString& text, void (CConnectionDlg::*command)(ConnectionEnds)) {
    const auto run = [this, command] {
        list_->setFocus();
        const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
        if (!selected.isEmpty()) (this->*command)(connections_.EndsAt(selected.front().row()));
    };
    AddButton(text, this, run)->setEnabled(session_.IsCommander());
    connect(list_->addAction(text), &QAction::triggered, this, run);
}

void CConnectionDlg::ShowTitle() {
    CRealTimeConnectionsContainer& hosts = session_.Connections();
    const CConnectedHost* host = hosts.FindHost(host_);
    if (!host) return;
    setWindowTitle(gui::ToQString(fmt::format("Current connection(s) for: {} : {} connection(s)", hosts.NetName(host_),
                                              host->connections.size())));
}

void CConnectionDlg::OnSuspendConnection(ConnectionEnds ends) {
    const QPointer session(&session_);
    CSuspendConnectionDlg dialog(MainWindow());
    if (!dialog.Run() || !session) return;
    session->Run(BuildConnectionSuspension(ends.address_a, ends.address_b, dialog.GetMinutes()),
                 session->ShowingFailureOf("Suspend connection"));
}

void CConnectionDlg::OnTemporaryRule(ConnectionEnds ends) {
    const CommandPreset preset{.source = ends.address_a,
                               .source_name = session_.Connections().NetName(ends.address_a),
                               .destination = ends.address_b,
                               .destination_name = session_.Connections().NetName(ends.address_b)};
    CCommandDlg(&session_, preset, MainWindow()).Run();
}

}  // namespace quorvane::console
