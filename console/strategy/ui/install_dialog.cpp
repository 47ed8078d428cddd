#include "console/strategy/ui/install_dialog.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/shell/agent_keys.h"
#include "console/strategy/ui/agent_access.h"
#include "console/strategy/ui/vpn_dialogs.h"
#include "platform/gui/icons.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr const char* kCaption = "Firewall strategy";
constexpr const char* kFailedText = "Installed                                      failed";
constexpr const char* kNoEncryptionText = "Installed  failed ! This agent not support encryption driver.......";
constexpr int kAgentIdRole = Qt::UserRole;

bool TakesStrategy(const InstallTarget* agent) {
    return agent->IsConnected() && agent->IsCommander() && agent->HasFirewall();
}

std::string WhyNoAgent(std::vector<InstallTarget*> agents) {
    std::erase_if(agents, [](const InstallTarget* agent) { return !agent->IsConnected(); });
    if (agents.empty()) return "There is no connected agent to accept the strategy.";
    if (!agents.back()->HasFirewall()) return "There is no firewall installed on the agent";
    return "There is no connected agent \"controlling\" to accept the strategy";
}

}  // namespace

bool CStrategyInstallDlg::Offer(const CFilter& strategy, const GetAgentWindows& agents, QWidget* parent) {
    if (std::ranges::none_of(agents(), TakesStrategy)) {
        ShowError(WhyNoAgent(agents()), kCaption);
        return false;
    }
    CStrategyInstallDlg(strategy, agents, parent).Run();
    return true;
}

CStrategyInstallDlg::CStrategyInstallDlg(const CFilter& strategy, const GetAgentWindows& agents, QWidget* parent)
    : Dialog("Strategy installation", "strategies.md#strategy-installation", parent),
      strategy_(strategy),
      agents_(agents) {
    AddBanner("install", "Choose an agent to receive the created strategy:");
    Body().addWidget(list_);
    list_->setIconSize({gui::kSmallIconSize, gui::kSmallIconSize});
    Body().addWidget(status_);
    Body().addWidget(reason_);
    status_->setObjectName("Status");
    reason_->setObjectName("Reason");
    status_->setMinimumWidth(fontMetrics().horizontalAdvance(kNoEncryptionText));
    OkButton()->setText("&Install");

    for (const InstallTarget* agent : agents()) {
        if (!TakesStrategy(agent)) continue;
        const QString text = QString(" '' %1 '' ").arg(gui::ToQString(agent->AgentName()));
        (new QListWidgetItem(gui::Icon("agent"), text, list_))->setData(kAgentIdRole, agent->AgentId());
    }
    if (list_->count() == 1) list_->setCurrentRow(0);
}

bool CStrategyInstallDlg::OnOK() {
    OnInstall();
    return false;
}

InstallTarget* CStrategyInstallDlg::ConnectedAgent(const QListWidgetItem& entry) const {
    const auto id = entry.data(kAgentIdRole).value<ObjectId>();
    for (InstallTarget* agent : agents_())
        if (agent->AgentId() == id && agent->IsConnected()) return agent;
    ShowWarning(fmt::format("Agent {} is not connected.", strategy_.Store().GetObjectName(id)), kCaption);
    return nullptr;
}

void CStrategyInstallDlg::OnInstall() {
    const QListWidgetItem* entry = list_->selectedItems().value(0);
    if (entry == nullptr) return ShowError("Please select an agent", kCaption);
    InstallTarget* agent = ConnectedAgent(*entry);
    if (agent == nullptr) return;

    ObjectStore& store = strategy_.Store();
    if (strategy_.FindFirstEncryptRule() && GetAgentEntity(store, agent->AgentId()).empty()) {
        // The link may be lost while the question is open, so everything is looked at again.
        if (CAgentVPNIDDlg(store, agent->AgentId(), this).Run()) OnInstall();
        return;
    }

    SetInstalling(true, "In progress....");
    agent->InstallStrategy(strategy_.GetId(),
                           QueuedFor(*this, std::bind_front(&CStrategyInstallDlg::OnInstallResult, this)));
}

void CStrategyInstallDlg::OnInstallResult(InstallResult result, const std::string& reason) {
    if (result != InstallResult::Installed)
        return SetInstalling(false, result == InstallResult::NoEncryption ? kNoEncryptionText : kFailedText,
                             gui::ToQString(reason));
    status_->clear();
    ShowInformation("The strategy has been installed", "Strategy installation");
    done(Accepted);
}

void CStrategyInstallDlg::SetInstalling(bool installing, const QString& status, const QString& reason) {
    list_->setEnabled(!installing);
    OkButton()->setEnabled(!installing);
    status_->setText(status);
    reason_->setText(reason);
}

}  // namespace quorvane::console
