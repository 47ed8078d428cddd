#include "console/agentlink/ui/connection_dialog.h"

#include <QAction>
#include <fmt/format.h>

#include "console/agentlink/connection_text.h"
#include "console/agentlink/ui/command_dialog.h"
#include "console/agentlink/ui/host_dialogs.h"
#include "platform/gui/text.h"

namespace quorvane::console {

CConnectionDlg::CConnectionDlg(AgentSession& session, const SharedSettings& settings, uint32_t host, QWidget* view)
    : Dialog("Connection", "agents.md#connections-of-a-host", view, kClose),
      session_(session),
      settings_(settings),
      host_(host),
      list_(new gui::CellGrid(
          {{"Host", 28}, {"Service", 12}, {"Sent", 11}, {"Received", 11}, {"Elapsed time", 13}, {"Bandwidth", 12}})) {
    setAttribute(Qt::WA_DeleteOnClose);
    Body().addWidget(list_, 1);
    AddCommand("&Suspend connection", &CConnectionDlg::OnSuspendConnection);
    AddCommand("&Temporary rule", &CConnectionDlg::OnTemporaryRule);
    if (session.IsCommander()) list_->setContextMenuPolicy(Qt::ActionsContextMenu);

    using Container = CRealTimeConnectionsContainer;
    Container* hosts = &session.Connections();
    connect(hosts, &Container::Refreshed, this, [this] {
        has_sample_ = true;
        Refresh();
    });
    connect(hosts, &Container::NameResolved, this, &CConnectionDlg::Refresh);
    connect(hosts, &Container::Changed, this, [this, hosts] {
        if (!hosts->FindHost(host_) || !session_.IsConnected()) close();
    });
    Refresh();
    resize(sizeHint());
}

// As a button and in the list's menu.
void CConnectionDlg::AddCommand(const QString& text, void (CConnectionDlg::*command)(ConnectionEnds)) {
    const auto run = [this, command] {
        list_->setFocus();
        const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
        if (!selected.isEmpty()) (this->*command)(shown_[selected.front().row()]);
    };
    AddButton(text, this, run)->setEnabled(session_.IsCommander());
    connect(list_->addAction(text), &QAction::triggered, this, run);
}

void CConnectionDlg::Refresh() {
    const CConnectedHost* host = session_.Connections().FindHost(host_);
    if (!host) return;
    setWindowTitle(gui::ToQString(
        fmt::format("Current connection(s) for: {} : {} connection(s)", NameOf(host_), host->connections.size())));

    const ConsoleSettings settings = settings_.Get();
    shown_.clear();
    for (const ConnectionEntry& entry : host->connections) {
        if (!IsShown(entry.record.ends, settings)) continue;
        ShowConnection(static_cast<int>(shown_.size()), entry);
        shown_.push_back(entry.record.ends);
    }
    list_->SetRowCount(static_cast<int>(shown_.size()));
}

void CConnectionDlg::ShowConnection(int row, const ConnectionEntry& entry) {
    const ConnectionRecord& record = entry.record;
    const std::string address = hostadtoa(record.ends.address_b);
    const std::string name = NameOf(record.ends.address_b);
    const std::string cells[] = {name == address ? address : fmt::format("{}({})", name, address),
                                 ServiceText(record.ends),
                                 std::to_string(record.bytes.sent),
                                 std::to_string(record.bytes.received),
                                 ElapsedText(record.age),
                                 has_sample_ ? PercentText(entry.bandwidth) : "Calculating"};
    if (row == list_->RowCount()) list_->AppendRow();
    for (int column = 0; const std::string& cell : cells) list_->SetCellText(row, column++, gui::ToQString(cell));
    list_->SetGridCellIcon(row, 0, has_sample_ && entry.bandwidth > 0 ? "online" : "host");
}

std::string CConnectionDlg::NameOf(uint32_t address) {
    return session_.Connections().NetName(address).value_or(hostadtoa(address));
}

void CConnectionDlg::OnSuspendConnection(ConnectionEnds ends) {
    const QPointer session(&session_);
    CSuspendConnectionDlg dialog(MainWindow());
    if (!dialog.Run() || !session) return;
    session->Run(BuildTempRuleMsg(SuspensionRule(ends.address_a, ends.address_b, dialog.GetMinutes())));
    session->Run(BuildTempRuleMsg(SuspensionRule(ends.address_b, ends.address_a, dialog.GetMinutes())));
}

void CConnectionDlg::OnTemporaryRule(ConnectionEnds ends) {
    const CommandPreset preset{.source = ends.address_a,
                               .source_name = NameOf(ends.address_a),
                               .destination = ends.address_b,
                               .destination_name = NameOf(ends.address_b)};
    CCommandDlg(&session_, preset, MainWindow()).Run();
}

}  // namespace quorvane::console
