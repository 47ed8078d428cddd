#include "agent/firewall/statistics/monitored_host.h"

#include "agent/firewall/statistics/calendar.h"
#include "agent/firewall/statistics/shared_ports.h"

namespace quorvane::agent {
namespace {

DayRecord DayBeginning(const DateTime& now) {
    return {.day = now, .first_frame = now, .last_frame = now};
}

uint32_t Duration(const HostLink& link) {
    return SecondsBetween(link.connection.first_seen, link.connection.last_activity);
}

bool IsClosed(const HostLink& link) {
    return link.connection.closed;
}

}  // namespace

MonitoredHost::MonitoredHost(uint32_t address, const DateTime& now)
    : entry_{.address = address, .earliest = now, .latest = now, .day = DayBeginning(now)} {}

MonitoredHost::MonitoredHost(HostEntry saved) : entry_(std::move(saved)) {
    entry_.period_length = 0;
    for (HostLink& link : entry_.links) {
        link.connection.closed = true;
        link.open_sessions = 0;
        restored_.push_back(&link);
    }
}

void MonitoredHost::CountFrame(FrameSide side, uint32_t length, const DateTime& now) {
    const bool sent = side == FrameSide::Source;
    HostTotal& total = sent ? entry_.sent : entry_.received;
    total = {.before_last_frame = total.bytes, .bytes = total.bytes + length};
    (sent ? entry_.day.sent : entry_.day.received) += length;
    entry_.day.total += length;
    entry_.last_frame = entry_.day.last_frame = now;
}

bool MonitoredHost::LearnTimeFrame(const DateTime& now, uint16_t tolerance_minutes) {
    bool outside = false;
    const auto move_bound = [&](DateTime& bound) {
        outside |= static_cast<uint32_t>(DateTimeDifference(bound, now)) / kSecondsPerMinute >= tolerance_minutes;
        bound = now;
    };
    if (TimeLessOrEqual(now, entry_.earliest)) move_bound(entry_.earliest);
    if (TimeLessOrEqual(entry_.latest, now)) move_bound(entry_.latest);
    return outside;
}

void MonitoredHost::StartDay(const DateTime& now) {
    restored_.clear();
    entry_.links.remove_if(IsClosed);
    entry_.day = DayBeginning(now);
    entry_.day.connections = static_cast<uint32_t>(entry_.links.size());
    for (const HostLink& link : entry_.links) entry_.day.connection_seconds += Duration(link);
    // What has run of the active period so far is part of the day that ended.
    entry_.period_start = now;
    entry_.period_length = 0;
}

HostLink* MonitoredHost::ReopenLink(const SessionKey& key, const DateTime& now, uint32_t keep_seconds) {
    std::erase_if(restored_, [&](const HostLink* link) {
        return !IsClosed(*link) || SecondsBetween(link->connection.last_activity, now) >= keep_seconds;
    });
    const auto found =
        std::ranges::find_if(restored_, [&](const HostLink* link) { return BelongsTo(key, link->connection.ends); });
    if (found == restored_.end()) return nullptr;
    (*found)->connection.closed = false;
    CountOpened(now);
    return *found;
}

HostLink& MonitoredHost::AppendLink(const ConnectionEnds& ends, const DateTime& now) {
    ++entry_.day.connections;
    CountOpened(now);
    return entry_.links.emplace_back(HostLink{{.ends = ends, .first_seen = now, .last_activity = now}});
}

void MonitoredHost::CountOpened(const DateTime& now) {
    if (open_links_++ > 0) return;
    entry_.period_start = now;
    entry_.period_length = 0;
}

void MonitoredHost::CountActivity(HostLink& link, const ConnectionBytes& bytes, const DateTime& now) {
    link.connection.bytes.sent += bytes.sent;
    link.connection.bytes.received += bytes.received;
    if (link.connection.last_activity == now) return;
    entry_.day.connection_seconds -= Duration(link);
    link.connection.last_activity = now;
    entry_.day.connection_seconds += Duration(link);
    entry_.period_length = SecondsBetween(entry_.period_start, now);
}

void MonitoredHost::CloseLink(HostLink& link, const DateTime& now) {
    link.connection.closed = true;
    link.open_sessions = 0;
    entry_.period_length = SecondsBetween(entry_.period_start, now);
    if (--open_links_ > 0) return;
    entry_.day.active_seconds = entry_.Summary().day.active_seconds;
    entry_.period_length = 0;
}

void MonitoredHost::DropOldestClosedLink() {
    const auto oldest = std::ranges::find_if(entry_.links, IsClosed);
    if (oldest == entry_.links.end()) return;
    restored_.clear();
    entry_.links.erase(oldest);
}

}  // namespace quorvane::agent
