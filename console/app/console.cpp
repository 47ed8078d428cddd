#include "console/app/console.h"

#include "console/shell/ui/frame/splash.h"
#include "console/shell/ui/object_commands.h"
#include "console/strategy/conversion/ui/convert_dialog.h"
#include "console/strategy/nat_editor/nat_list_dialog.h"
#include "console/strategy/stored_strategies.h"

namespace quorvane::console {

Console::Console(ObjectStore& open_store) : store(open_store) {
    QObject::connect(&settings, &SharedSettings::Changed, &resolver,
                     [this] { resolver.SetEnabled(settings.Get().resolve_names); });
    settings.LoadSettings(store);
    RegisterStrategyObjects(store);
    OfferObjectLists(frame);
    OfferStrategyLists(frame, agent_access);
    frame.Offer(MenuCommand::NatStrategies, [this] { CNATStrgListDlg(store, &frame).Run(); });
    QObject::connect(&agents, &AgentWindows::WizardRequested, &wizard,
                     [this](const AgentSession& session) { wizard.Run(session.AgentId(), &frame); });
    QObject::connect(&agents, &AgentWindows::AlertReceived, &records, &RecordWindows::AddNewAlert);
    QObject::connect(&agents, &AgentWindows::LogsReceived, &records, &RecordWindows::AddNewLog);
    QObject::connect(&records, &RecordWindows::ActionRequested, &agents, &AgentWindows::RunTemporaryRuleCommand);
}

Console::~Console() {
    frame.DestroyChildWindows();
}

void Console::Start() {
    frame.ShowSavedWindows();
    ConvertOlderStore(store, &frame);
    new CWaitDlg(&frame);
    new CSplashDlg(&frame);
}

}  // namespace quorvane::console
