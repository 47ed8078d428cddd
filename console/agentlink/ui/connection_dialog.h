#pragma once

#include <optional>
#include <vector>

#include "console/agentlink/agent_session.h"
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
    void Refresh();
    void ShowConnection(int row, const ConnectionEntry& entry);
    std::string NameOf(uint32_t address);
    void OnSuspendConnection(ConnectionEnds ends);
    void OnTemporaryRule(ConnectionEnds ends);
    // The owner of the modal dialogs, which may outlive this one.
    QWidget* MainWindow() const { return parentWidget()->window(); }

    AgentSession& session_;
    const SharedSettings& settings_;
    const uint32_t host_;
    gui::CellGrid* list_;
    std::vector<ConnectionEnds> shown_;
    bool has_sample_ = false;
};

}  // namespace quorvane::console
