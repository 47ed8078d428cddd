#pragma once

#include <memory>
#include <optional>

#include "console/agentlink/agent_session.h"
#include "console/logs/statistics/connections_collector.h"

namespace quorvane::console {

struct StatisticsServices {
    ConsoleDatabases& databases;
    NameResolver& resolver;
    const SharedSettings& settings;
    const Clock& clock = SystemClock();
};

// Collects an agent's statistics once a polling interval while its session is logged in, and shows the progress in
// the session's status. It is a child of the session.
class CollectionSchedule : public QObject {
public:
    CollectionSchedule(AgentSession& session, StatisticsServices services);

private:
    void OnFirewallCounters(const FwCountersReply& counters);
    void StartConnectionsCollector(const DateTime& stamps, const DateTime& agent_time, const ConsoleSettings& settings);
    void StopConnectionsCollector();
    void OnCollectorEvent(const CollectorEvent& event);

    AgentSession& session_;
    const StatisticsServices services_;
    std::optional<Milliseconds> last_start_;
    std::unique_ptr<ConnectionsCollector> collector_;
};

}  // namespace quorvane::console
