#pragma once

#include <deque>
#include <functional>
#include <set>

#include "console/agentlink/temp_rule.h"
#include "console/logs/record_intake.h"
#include "console/logs/ui/records/browser_launcher.h"
#include "console/logs/ui/records/record_grid.h"
#include "console/shell/name_resolver.h"
#include "console/shell/object_store.h"
#include "protocol/envelope.h"

namespace quorvane::console {

// What the alerts grid and the logs grid work with. It outlives both.
struct GridServices {
    // Runs an agent's Commands dialog on a temporary rule.
    using RunCommands = std::function<void(ObjectId agent, const CommandPreset& preset)>;

    CODBCConnection& database;
    const ObjectStore& store;
    NameResolver& resolver;
    RunCommands run_commands;
    const Clock& clock = SystemClock();
    BrowserLauncher browser = {};
    const NameTables names{database};
    const RecordPresenter presenter{names};
};

// Stores the records that agents send, and shows the newest 50.
template <typename Record>
class LiveGrid : public CRecordGrid<Record> {
public:
    explicit LiveGrid(GridServices& services);

    // Returns at once; each row appears when its record has been stored.
    void AddNewRecord(const Message& message, const std::string& agent);
    void ActOnRecord();
    void ShowHistory();

private:
    void ShowArrivals();
    void ForgetIdsFrom(RecordId id);
    void AskForNames();

    GridServices& services_;
    std::deque<GridRow> rows_;
    std::set<uint32_t> asked_;  // addresses in the grid that the resolver has been asked for
    RecordIntake<Record> intake_;
};

using CAlertsGrid = LiveGrid<AlertRecord>;
using CLogsGrid = LiveGrid<LogRecord>;

}  // namespace quorvane::console
