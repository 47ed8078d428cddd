#pragma once

#include <optional>
#include <vector>

#include "agent/firewall/sanctions.h"

namespace quorvane::agent {

struct TrafficQuota {
    static constexpr size_t kSize = 28;

    LimitedHost host;
    uint32_t used_before_last_frame = 0;
    uint32_t used = 0;
    uint32_t period_start = 0;

    bool operator==(const TrafficQuota&) const = default;
};

void EncodeTrafficQuota(ByteWriter& out, const TrafficQuota& quota);
std::optional<TrafficQuota> DecodeTrafficQuota(ByteReader& in);

// The hosts that may move only so many bytes in a period.
class LimitedHosts {
public:
    LimitedHosts(const FirewallSettings& settings, const Sanctions& sanctions)
        : settings_(settings), sanctions_(sanctions) {}

    void AddLimitedHost(const LimitedHost& host) { quotas_.insert(quotas_.begin(), {host}); }

    // Charges a passed frame to its source and to its destination.
    void LimitedHostsWatch(const FrameInfo& frame, uint32_t now);

    // As they are saved: newest first.
    const std::vector<TrafficQuota>& Entries() const { return quotas_; }
    void Restore(std::vector<TrafficQuota> quotas) { quotas_ = std::move(quotas); }

private:
    void Charge(TrafficQuota& quota, uint32_t bytes, uint32_t now);

    const FirewallSettings& settings_;
    const Sanctions& sanctions_;
    std::vector<TrafficQuota> quotas_;
};

}  // namespace quorvane::agent
