#pragma once

#include <algorithm>
#include <vector>

#include "protocol/property_messages.h"

namespace quorvane::agent {

// The networks for whose hosts statistics are kept.
class MonitoredNetworks {
public:
    // The console says "every host" with the broadcast address and "none" with 0.
    void AddMonitoredNetwork(IpNetwork network) {
        if (network.address == 0) {
            network = {UINT32_MAX, UINT32_MAX};
        } else if (network.address == UINT32_MAX) {
            network = {0, 0};
        }
        entries_.insert(entries_.begin(), network);
    }

    bool FindMonitoredNetwork(uint32_t address) const {
        return std::ranges::any_of(entries_,
                                   [&](const IpNetwork& entry) { return (address & entry.mask) == entry.address; });
    }

    // As they are saved: newest first.
    const std::vector<IpNetwork>& Entries() const { return entries_; }
    void Restore(std::vector<IpNetwork> entries) { entries_ = std::move(entries); }

private:
    std::vector<IpNetwork> entries_;
};

}  // namespace quorvane::agent
