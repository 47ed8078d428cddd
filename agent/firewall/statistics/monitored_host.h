#pragma once

#include <vector>

#include "agent/firewall/statistics/host_entry.h"

namespace quorvane::agent {

enum class FrameSide { Source, Destination };

// Keeps one host's entry up to date. A link stays where it is for as long as it is open.
class MonitoredHost {
public:
    MonitoredHost(uint32_t address, const DateTime& now);
    explicit MonitoredHost(HostEntry saved);
    MonitoredHost(const MonitoredHost&) = delete;
    MonitoredHost& operator=(const MonitoredHost&) = delete;

    const HostEntry& Entry() const { return entry_; }

    void CountFrame(FrameSide side, uint32_t length, const DateTime& now);

    // Widens the host's usual hours to take in `now`; true when that lay `tolerance_minutes` or more outside them.
    bool LearnTimeFrame(const DateTime& now, uint16_t tolerance_minutes);

    // Begins a new day record, with the connections that are still open.
    void StartDay(const DateTime& now);

    // A connection that was cut off by the agent's restart less than `keep_seconds` ago, opened again; or null.
    HostLink* ReopenLink(const SessionKey& key, const DateTime& now, uint32_t keep_seconds);
    HostLink& AppendLink(const ConnectionEnds& ends, const DateTime& now);
    void CountActivity(HostLink& link, const ConnectionBytes& bytes, const DateTime& now);
    void CloseLink(HostLink& link, const DateTime& now);
    void DropOldestClosedLink();

private:
    void CountOpened(const DateTime& now);

    HostEntry entry_;
    size_t open_links_ = 0;
    std::vector<HostLink*> restored_;
};

}  // namespace quorvane::agent
