#pragma once

#include <optional>
#include <span>
#include <string>

#include "console/logs/database/console_databases.h"
#include "console/logs/statistics/statistics_tables.h"
#include "console/shell/name_resolver.h"
#include "console/shell/settings.h"
#include "protocol/statistics_messages.h"

namespace quorvane::console {

// Puts what one agent reports into the statistics database. An entry that is there already has its totals updated,
// so a period can be collected twice. Failures are returned, never shown.
class StatisticsWriter {
public:
    StatisticsWriter(ConsoleDatabases& databases, NameResolver& resolver, std::string agent, ConsoleSettings settings)
        : databases_(databases), resolver_(resolver), agent_(std::move(agent)), settings_(settings) {}

    [[nodiscard]] bool StoreHostSession(const DaySummary& summary) const;
    // Leaves out the kinds of connection that the settings do not keep, and stops at the first failure.
    [[nodiscard]] bool StoreConnectionDetails(std::span<const HostConnection> connections) const;

private:
    bool IsKept(const ConnectionDetail& detail) const;
    bool Store(const StatisticsTable& table, const std::vector<odbc::Value>& values) const;
    void AdoptOlderRow(const ConnectionDetail& detail) const;
    std::optional<odbc::Row> TakenRow(const StatisticsTable& table, const std::vector<odbc::Value>& values) const;
    void AskForName(uint32_t address) const;

    ConsoleDatabases& databases_;
    NameResolver& resolver_;
    std::string agent_;
    ConsoleSettings settings_;
};

}  // namespace quorvane::console
