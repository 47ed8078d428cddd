#include "console/logs/statistics/collection_schedule.h"

#include <fmt/format.h>

#include "console/shell/agent_keys.h"

namespace quorvane::console {
namespace {

using std::chrono::seconds;

// The minute up to which the agent's statistics are stored. A new agent begins now, with nothing to collect yet.
std::optional<DateTime> CheckStatisticsTimeStamp(ObjectStore& store, ObjectId agent, const DateTime& agent_time) {
    const std::optional<DateTime> stamps = LoadAgentStatisticsTimes(store, agent);
    if (!stamps) SaveAgentStatisticsTimes(store, agent, agent_time);
    return stamps;
}

std::string StatusText(const CollectorEvent& event) {
    switch (event.kind) {
        case CollectorEvent::Kind::Begun: return "Get connections report";
        case CollectorEvent::Kind::Progress: return fmt::format("Getting connections... {}", event.frames);
        case CollectorEvent::Kind::Failed: return "Get connections error";
        case CollectorEvent::Kind::Finished: break;
    }
    return {};
}

}  // namespace

CollectionSchedule::CollectionSchedule(AgentSession& session, StatisticsServices services)
    : QObject(&session), session_(session), services_(services) {
    connect(&session, &AgentSession::FirewallCountersReceived, this, &CollectionSchedule::OnFirewallCounters);
    connect(&session, &AgentSession::StateChanged, this, [this] {
        if (!session_.IsConnected()) StopConnectionsCollector();
    });
}

// The counters bring the agent's own time, by which it has dated its statistics.
void CollectionSchedule::OnFirewallCounters(const FwCountersReply& counters) {
    const ConsoleSettings settings = services_.settings.Get();
    if (!settings.statistics_enabled || !session_.IsConnected() || (collector_ && collector_->IsBusy())) return;
    if (last_start_ && services_.clock.Uptime() - *last_start_ <= seconds(settings.statistics_polling_seconds)) return;
    if (const auto stamps = CheckStatisticsTimeStamp(session_.Store(), session_.AgentId(), counters.local_time))
        StartConnectionsCollector(*stamps, counters.local_time, settings);
}

void CollectionSchedule::StartConnectionsCollector(const DateTime& stamps, const DateTime& agent_time,
                                                   const ConsoleSettings& settings) {
    last_start_ = services_.clock.Uptime();
    collector_ = std::make_unique<ConnectionsCollector>(
        CollectorParams{.agent = {session_.Settings().address, kDefaultAgentTcpPort},
                        .key = session_.Settings().key,
                        .stamps = stamps,
                        .agent_time = agent_time,
                        .receive_minutes = settings.statistics_receive_minutes,
                        .timeout = seconds(settings.statistics_timeout_seconds)},
        StatisticsWriter(services_.databases, services_.resolver, session_.AgentName(), settings),
        [this](const CollectorEvent& event) { OnCollectorEvent(event); });
}

void CollectionSchedule::StopConnectionsCollector() {
    collector_.reset();
    last_start_.reset();
}

void CollectionSchedule::OnCollectorEvent(const CollectorEvent& event) {
    session_.SetStatus(StatusPane::Report, StatusText(event));
    if (event.kind == CollectorEvent::Kind::Finished)
        SaveAgentStatisticsTimes(session_.Store(), session_.AgentId(), event.stamps);
}

}  // namespace quorvane::console
