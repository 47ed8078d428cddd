#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "agent/firewall/statistics/host_history.h"
#include "agent/firewall/statistics/monitored_host.h"

namespace quorvane::agent {

// The monitored hosts that have been seen. Others hold a host weakly, as it may have to make room for a new one.
class HostTable {
public:
    // Of all hosts together. It bounds the memory that a scan or a flood can take.
    static constexpr size_t kMaxLinks = 100'000;

    explicit HostTable(HostHistory& history) : history_(history) {}

    // The host, with its day record turned over to today. In a full table a new one takes the place of the least
    // recently active, but never that of `keep`.
    const std::shared_ptr<MonitoredHost>& FindOrAdd(uint32_t address, const DateTime& now,
                                                    std::optional<uint32_t> keep = {});

    // At the limit, the host with the most connections forgets its oldest.
    void MakeRoomForLink();

    std::vector<uint32_t> Addresses() const;
    std::optional<HostEntry> Snapshot(uint32_t address) const;

    // As a statistics file; none for an empty table.
    std::optional<Bytes> Encode() const;
    void Restore(std::vector<HostEntry> entries);

private:
    size_t PlaceForNewHost(std::optional<uint32_t> keep);

    HostHistory& history_;
    std::vector<std::shared_ptr<MonitoredHost>> hosts_;
    std::unordered_map<uint32_t, size_t> places_;
};

}  // namespace quorvane::agent
