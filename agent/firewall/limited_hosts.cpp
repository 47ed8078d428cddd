#include "agent/firewall/limited_hosts.h"

#include <fmt/format.h>

#include "agent/firewall/statistics/calendar.h"
#include "common/trace.h"
#include "platform/address.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {

void EncodeTrafficQuota(ByteWriter& out, const TrafficQuota& quota) {
    EncodeLimitedHost(out, quota.host);
    out.U32(quota.used_before_last_frame).U32(quota.used).U32(quota.period_start);
}

std::optional<TrafficQuota> DecodeTrafficQuota(ByteReader& in) {
    return IfWhole(in, TrafficQuota{Field(DecodeLimitedHost(in)), in.U32(), in.U32(), in.U32()});
}

void LimitedHosts::LimitedHostsWatch(const FrameInfo& frame, uint32_t now) {
    if (!settings_.traffic_watch) return;
    for (const uint32_t address : {frame.source, frame.destination}) {
        const auto quota = std::ranges::find_if(quotas_, [&](const TrafficQuota& entry) {
            return address == entry.host.first || (entry.host.first < address && address <= entry.host.last);
        });
        if (quota != quotas_.end()) Charge(*quota, frame.total_length, now);
    }
}

void LimitedHosts::Charge(TrafficQuota& quota, uint32_t bytes, uint32_t now) {
    const auto begin_period = [&] { quota = {.host = quota.host, .period_start = now}; };
    const uint64_t period_end = uint64_t{quota.period_start} + settings_.traffic_minutes * kSecondsPerMinute;
    if (quota.period_start == 0 || period_end < now) begin_period();
    if (uint64_t{quota.used} + bytes <= quota.host.limit) {
        quota.used_before_last_frame = std::exchange(quota.used, quota.used + bytes);
        return;
    }
    PrintDebug(Facility::Firewall, fmt::format("Traffic too high for {}.", hostadtoa(quota.host.first)));
    sanctions_.Impose(kTooMuchTraffic, quota.host.first, quota.host.action, quota.host.suspend_minutes);
    begin_period();
}

}  // namespace quorvane::agent
