#pragma once

#include <optional>

#include <QPointer>

#include "console/agentlink/agent_session.h"
#include "console/agentlink/temp_rule.h"
#include "platform/gui/dialog.h"
#include "platform/gui/gauge.h"

class QComboBox;
class QGroupBox;
class QListWidget;

namespace quorvane::console {

class CCommandPane;

// Sends one command at a time to one agent and shows how it ended.
class CCommandDlg : public gui::Dialog {
public:
    // Without a session it lists nothing. With a preset it offers only the temporary rule.
    CCommandDlg(AgentSession* session, std::optional<CommandPreset> preset, QWidget* parent);

    // The strategy whose VPN partners were at fault, if that is why the dialog closed.
    ObjectId StrategyToMend() const { return strategy_to_mend_; }

private:
    void BuildBody();
    bool IsModeOffered() const;
    void FillCommandList();
    void MakePane();
    void OnExecute();
    void OnResult(const CommandResult& result);
    void SetRunning(bool running);

    const QPointer<AgentSession> session_;
    const std::optional<CommandPreset> preset_;
    ObjectId strategy_to_mend_ = kNoObject;
    bool running_ = false;
    int run_ = 0;  // tells the result that the dialog has a place for from that of an earlier command

    QComboBox* mode_ = nullptr;
    QListWidget* commands_ = nullptr;
    QGroupBox* parameters_ = nullptr;
    CCommandPane* pane_ = nullptr;
    QPushButton* execute_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* outcome_ = nullptr;
    QLabel* reason_ = nullptr;
    gui::CGauge* gauge_ = nullptr;
};

}  // namespace quorvane::console
