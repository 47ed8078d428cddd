#include "console/agentlink/ui/agent_windows.h"

#include "console/agentlink/ui/agent_frame.h"
#include "console/agentlink/ui/command_dialog.h"
#include "console/strategy/ui/filter_editor.h"
#include "console/strategy/ui/strategy_commands.h"

namespace quorvane::console {

AgentWindows::AgentWindows(CCommunWnd& main, LinkServices services) : main_(main), services_(services) {
    main.SetAgentFrameFactory([this](ObjectId agent) { return MakeFrame(agent); });
}

AgentSession* AgentWindows::FindSession(ObjectId agent) const {
    auto* frame = qobject_cast<AgentFrame*>(main_.Windows().FindAgentFrame(agent));
    return frame ? &frame->Session() : nullptr;
}

std::vector<InstallTarget*> AgentWindows::InstallTargets() const {
    std::vector<InstallTarget*> targets;
    for (const CAgentWindowFrame* frame : main_.Windows().AgentFrames(QMdiArea::StackingOrder)) {
        if (AgentSession* session = FindSession(frame->AgentId())) targets.insert(targets.begin(), session);
    }
    return targets;
}

void AgentWindows::RunTemporaryRuleCommand(ObjectId agent, const CommandPreset& preset) const {
    CCommandDlg(FindSession(agent), preset, &main_).Run();
}

CAgentWindowFrame* AgentWindows::MakeFrame(ObjectId agent) {
    std::optional<CAgent> stored = LoadObject<CAgent>(main_.Store(), agent);
    if (!stored) return nullptr;

    auto* frame = new AgentFrame(std::move(*stored), services_, main_);
    AgentSession* session = &frame->Session();
    connect(session, &AgentSession::AlertReceived, this, &AgentWindows::AlertReceived);
    connect(session, &AgentSession::LogsReceived, this, &AgentWindows::LogsReceived);
    connect(frame, &AgentFrame::CommandsRequested, this, [this, agent] { RunCommands(agent); });
    connect(frame, &AgentFrame::WizardRequested, this, [this, session] { emit WizardRequested(*session); });
    connect(frame, &AgentFrame::ReportRequested, this, &AgentWindows::ReportRequested);
    emit SessionOpened(*session);
    return frame;
}

void AgentWindows::RunCommands(ObjectId agent) const {
    CCommandDlg commands(FindSession(agent), std::nullopt, &main_);
    commands.Run();
    if (commands.StrategyToMend() == kNoObject) return;
    const AgentAccess agents = AgentsOfFrame(main_, [this] { return InstallTargets(); });
    EditStrategy(main_.Store(), commands.StrategyToMend(), agents, &main_);
}

}  // namespace quorvane::console
