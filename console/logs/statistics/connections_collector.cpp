#include "console/logs/statistics/connections_collector.h"

#include <algorithm>

#include "platform/queued_call.h"

namespace quorvane::console {
namespace {

using Kind = CollectorEvent::Kind;

bool Ask(CollectorLink& link, const StatisticsQuery& query) {
    return link.SendAgentFrame(Request::GetStatistics, EncodeStatisticsMessage({query}));
}

// One receive interval after the stamps, but not in the agent's future. None if the stamps are no date.
std::optional<DateTime> EndOfPeriod(const CollectorParams& params) {
    DateTime end = params.stamps;
    const auto minutes = static_cast<uint16_t>(std::min<uint32_t>(params.receive_minutes, UINT16_MAX));
    if (AddDateTime(end, {.minute = minutes}) != AddResult::Done) return std::nullopt;
    if (DateTimeLessOrEqual(params.agent_time, end)) end = params.agent_time;
    end.second = 0;
    return end;
}

}  // namespace

ConnectionsCollector::ConnectionsCollector(CollectorParams params, StatisticsWriter writer, Handler handler)
    : params_(std::move(params)),
      writer_(std::move(writer)),
      handler_(std::move(handler)),
      thread_(&ConnectionsCollector::ConnectionsCollectorThread, this) {}

ConnectionsCollector::~ConnectionsCollector() {
    stop_.Set();
    thread_.join();
}

void ConnectionsCollector::ConnectionsCollectorThread() {
    CollectorLink link(params_.key, params_.timeout, stop_);
    if (link.LogIn(params_.agent)) Collect(link);
    QueueCall(this, [this] { busy_ = false; });
}

void ConnectionsCollector::Collect(CollectorLink& link) {
    const DateTime day{params_.stamps.year, params_.stamps.month, params_.stamps.day};
    if (!Ask(link, {day, day, StatisticsKind::DaySummaries})) return;
    Post({Kind::Begun});

    const std::optional<DateTime> end = EndOfPeriod(params_);
    const bool stored = StoreReplies(link, DaySummary::kSize) && end &&
                        Ask(link, {params_.stamps, *end, StatisticsKind::Connections}) &&
                        StoreReplies(link, HostConnection::kSize);
    if (!stored) return Post({Kind::Failed});
    Post({.kind = Kind::Finished, .stamps = *end});
    link.LogOut();
}

bool ConnectionsCollector::StoreReplies(CollectorLink& link, size_t entry_size) {
    while (!stop_.IsSet()) {
        const std::optional<Message> reply = link.ReceiveAgentFrame();
        if (!reply) break;
        if (Request{reply->header.record_id} != Request::GetStatistics) continue;
        Post({Kind::Progress, ++frames_});
        const Reply code{reply->header.sync_code};
        if (code == Reply::LastStatistics) return true;
        if (code != Reply::NotLastStatistics || !StoreEntries(reply->body, entry_size)) break;
    }
    return false;
}

bool ConnectionsCollector::StoreEntries(ByteView body, size_t entry_size) const {
    if (body.size() < StatisticsQuery::kSize) return true;
    const size_t spare = (body.size() - StatisticsQuery::kSize) % entry_size;
    const std::optional<StatisticsMessage> message = DecodeStatisticsMessage(body.first(body.size() - spare));
    return message && std::ranges::all_of(message->days, [&](auto& day) { return writer_.StoreHostSession(day); }) &&
           writer_.StoreConnectionDetails(message->connections);
}

void ConnectionsCollector::Post(CollectorEvent event) {
    // The call has its own copy of the handler, under which this object may be destroyed.
    QueueCall(this, [handler = handler_, event] { handler(event); });
}

}  // namespace quorvane::console
