#pragma once

#include "console/agentlink/agent_session.h"
#include "console/agentlink/ui/connections_model.h"
#include "console/shell/settings.h"
#include "platform/gui/dialog.h"
#include "platform/gui/row_grid.h"

namespace quorvane::console {

// The live connections of one host. It is not modal, and closes by itself when the host or the link goes.
class CConnectionDlg : public gui::Dialog {
public:
    CConnectionDlg(AgentSession& session, const SharedSettings& settings, uint32_t host, QWidget* view);

private:
    void AddCommand(const QString& text, void (CConnectionDlg::*command)(ConnectionEnds));
    void ShowTitle();
    void OnSuspendConnection(ConnectionEnds ends);
    void OnTemporaryRule(ConnectionEnds ends);
    // The owner of the modal dialogs, which may outlive this one.
    QWidget* MainWindow() const { return parentWidget()->window(); }

    AgentSession& session_;
    const uint32_t host_;
    ConnectionsModel connections_;
    gui::CRowGridCtrl* list_ = new gui::CRowGridCtrl;
};

}  // namespace quorvane::console
