#pragma once

#include <vector>

#include <QObject>

#include "console/agentlink/agent_session.h"
#include "console/agentlink/temp_rule.h"
#include "console/shell/ui/frame/main_frame.h"

namespace quorvane::console {

// Gives the main window its agent windows, and the rest of the console its way to them.
class AgentWindows : public QObject {
    Q_OBJECT

public:
    AgentWindows(CCommunWnd& main, LinkServices services);

    // Null if the agent has no open window.
    AgentSession* FindSession(ObjectId agent) const;
    // Frontmost first.
    std::vector<InstallTarget*> InstallTargets() const;

    // The Commands dialog, offering only a temporary rule with this preset.
    void RunTemporaryRuleCommand(ObjectId agent, const CommandPreset& preset) const;

signals:
    // Before its first event. Whatever is made its child ends with it.
    void SessionOpened(quorvane::console::AgentSession& session);
    void AlertReceived(const quorvane::Message& alert, const std::string& agent_name);
    void LogsReceived(const quorvane::Message& reply, const std::string& agent_name);
    void WizardRequested(quorvane::console::AgentSession& session);
    void ReportRequested(uint32_t host);

private:
    CAgentWindowFrame* MakeFrame(ObjectId agent);
    void RunCommands(ObjectId agent) const;

    CCommunWnd& main_;
    const LinkServices services_;
};

}  // namespace quorvane::console
