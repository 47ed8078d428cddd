#pragma once

#include <QListWidget>

#include "console/strategy/filter.h"
#include "console/strategy/install_target.h"
#include "platform/gui/dialog.h"

namespace quorvane::console {

// Installs a stored firewall strategy on an agent of the administrator's choice, and shows how that went.
class CStrategyInstallDlg : public gui::Dialog {
public:
    // False, after a message that says why, if no agent can take a strategy.
    static bool Offer(const CFilter& strategy, const GetAgentWindows& agents, QWidget* parent);

private:
    CStrategyInstallDlg(const CFilter& strategy, const GetAgentWindows& agents, QWidget* parent);

    // The dialog stays open: it closes when the result has come.
    bool OnOK() override;
    void OnInstall();
    void OnInstallResult(InstallResult result, const std::string& reason);
    InstallTarget* ConnectedAgent(const QListWidgetItem& entry) const;
    void SetInstalling(bool installing, const QString& status, const QString& reason = {});

    const CFilter& strategy_;
    const GetAgentWindows& agents_;
    QListWidget* list_ = new QListWidget;
    QLabel* status_ = gui::Label();
    QLabel* reason_ = gui::Paragraph();
};

}  // namespace quorvane::console
