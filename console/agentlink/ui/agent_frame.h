#pragma once

#include "console/agentlink/agent_session.h"
#include "console/shell/ui/frame/main_frame.h"

namespace quorvane::console {

class CAgentWindow;
class CRealTimeConnectionView;

// One agent's window, put together: its session, the pane, the view of its users and the status bar.
class AgentFrame : public CAgentWindowFrame {
    Q_OBJECT

public:
    AgentFrame(CAgent agent, LinkServices services, CCommunWnd& main);

    AgentSession& Session() const { return *session_; }

signals:
    void CommandsRequested();
    void WizardRequested();
    void ReportRequested(uint32_t host);

protected:
    bool event(QEvent* event) override;

private:
    void BuildStatusBar();
    void ShowRole();
    bool AreUsersShown() const { return height() > ExpandedSize().height(); }
    void ToggleUsers();

    AgentSession* session_;
    CAgentWindow* pane_;
    CRealTimeConnectionView* view_;
};

}  // namespace quorvane::console
