#pragma once

#include <functional>

#include "console/agentlink/ui/agent_windows.h"
#include "console/logs/database/console_databases.h"
#include "console/logs/statistics/ui/statistics_windows.h"
#include "console/logs/ui/record_windows.h"
#include "console/logs/ui/records/database_error_box.h"
#include "console/shell/name_resolver.h"
#include "console/shell/object_store.h"
#include "console/shell/settings.h"
#include "console/shell/ui/frame/main_frame.h"
#include "console/strategy/ui/strategy_commands.h"
#include "console/strategy/wizard/ui/firewall_wizard.h"

namespace quorvane::console {

// The console's areas, wired to each other. They are built in this order and taken down in the reverse.
struct Console {
    explicit Console(ObjectStore& open_store);
    ~Console();

    // Shows the windows, once everything is wired.
    void Start();

    ObjectStore& store;
    SharedSettings settings;
    ConsoleDatabases databases{QueuedErrorBoxes()};
    NameResolver resolver{std::bind_front(&NameTables::InsertNetName, &databases.names)};
    CCommunWnd frame{store, settings};
    RecordWindows records{frame, databases.logs, resolver};
    AgentWindows agents{frame, {databases.names, resolver}};
    StatisticsWindows statistics{frame, agents, {databases, resolver, settings}};
    const AgentAccess agent_access = AgentsOfFrame(frame, [this] { return agents.InstallTargets(); });
    FirewallWizard wizard{store, agent_access};
};

}  // namespace quorvane::console
