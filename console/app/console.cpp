#include "console/app/console.h"

#include "console/shell/ui/frame/splash.h"
#include "console/shell/ui/object_commands.h"
#include "console/strategy/stored_strategies.h"
#include "console/strategy/ui/strategy_commands.h"

namespace quorvane::console {

Console::Console(ObjectStore& open_store) : store(open_store) {
    QObject::connect(&settings, &SharedSettings::Changed, &resolver,
                     [this] { resolver.SetEnabled(settings.Get().resolve_names); });
    settings.LoadSettings(store);
    RegisterStrategyObjects(store);
    OfferObjectLists(frame);
    OfferStrategyLists(frame, AgentsOfFrame(frame, [this] { return agents.InstallTargets(); }));
    QObject::connect(&agents, &AgentWindows::AlertReceived, &records, &RecordWindows::AddNewAlert);
    QObject::connect(&agents, &AgentWindows::LogsReceived, &records, &RecordWindows::AddNewLog);
    QObject::connect(&records, &RecordWindows::ActionRequested, &agents, &AgentWindows::RunTemporaryRuleCommand);
}

Console::~Console() {
    frame.DestroyChildWindows();
}

void Console::Start() {
    frame.ShowSavedWindows();
    new CWaitDlg(&frame);
    new CSplashDlg(&frame);
}

}  // namespace quorvane::console
