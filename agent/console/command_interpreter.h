#pragma once

#include <mutex>
#include <string_view>

#include "agent/console/state_reports.h"
#include "agent/link/listener_check.h"
#include "agent/log/alert_pipe.h"

namespace quorvane::agent {

// Runs the one-letter commands that are typed at the agent's console or sent by a remote-diagnostics session.
class CommandInterpreter {
public:
    CommandInterpreter(LinkContext& link, const ListenerCheck& check, AlertPipe& pipe,
                       const StartedFacilities& facilities)
        : link_(link), check_(check), pipe_(pipe), facilities_(facilities) {}

    // An agent started with a debug mask has its keyboard unlocked.
    void StartConsole();

    // Ignored until "-!" and the key have been typed.
    void ExecuteTyped(std::string_view line);

    RequestRoute DiagnosticRoute();

private:
    Answer DiagnosticCommand(RequestContext& request);
    void ExecuteConsoleCommand(std::string_view line);
    bool Run(std::string_view line);
    void Authorise(std::string_view typed_key);

    // Each gets what follows its letter.
    void Help(std::string_view);
    void Address(std::string_view);
    void BreakSession(std::string_view arguments);
    void DebugState(std::string_view arguments);
    void DebugFilter(std::string_view arguments);
    void Sessions(std::string_view);
    void OldMaskCommand(std::string_view arguments);
    void StrategyNames(std::string_view);
    void ToggleArpTrace(std::string_view);
    void FacilityState(std::string_view arguments);
    void ToggleHoldMode(std::string_view);
    void AlertPipeSettings(std::string_view arguments);

    void AskFacility(uint32_t number, bool (AgentFacility::*handler)(std::string_view), std::string_view arguments);

    LinkContext& link_;
    const ListenerCheck& check_;
    AlertPipe& pipe_;
    const StartedFacilities& facilities_;

    // One command at a time, so that each has its own origin and its own output.
    std::mutex mutex_;
    bool remote_ = false;
    bool authorised_ = false;
    uint32_t saved_mask_ = 0;
    bool saved_hold_mode_ = false;
};

}  // namespace quorvane::agent
