#pragma once

#include <vector>

#include "driver/core/driver_state.h"
#include "driver/core/hooks.h"
#include "driver/core/ioctl.h"
#include "driver/firewall/dynamic_rules.h"
#include "driver/firewall/half_open.h"
#include "driver/firewall/ingress_check.h"
#include "platform/clock.h"

namespace quorvane::driver {

// Matches every IP frame but the agent's own against the rules, and reports each to the agent.
class Firewall : public FacilityHooks {
public:
    Firewall(DriverState& state, Backlog& backlog, const Clock& clock);

    Verdict Inbound(Frame& frame) override { return FwInboundHook(frame); }
    Verdict Outbound(Frame& frame) override { return FwOutboundHook(frame); }
    IoctlResult FwIoctl(IoctlRequest& request);

    void HalfOpenAgeing() { half_open_.HalfOpenAgeing(state_.seconds); }
    void FwTenSecondWork();

    bool HasEvents() const { return !events_.Empty(); }

    // Called once the host's routes have been replaced by a new reading.
    void FollowRoutes(const HostAddresses& before);

    // Whether all that one more frame can give rise to would be reported.
    bool HasRoomForFrame() const;

private:
    // Filtering, in firewall.cpp.
    Verdict FwInboundHook(Frame& frame) { return Examine(frame, counters_.inbound); }
    Verdict FwOutboundHook(Frame& frame) { return Examine(frame, counters_.outbound); }
    Verdict Examine(Frame& frame, FwCounters::Frames& counters);
    void FwMatchRules(Frame& frame, FwEventRecord& record, bool source_routed);
    RuleMatch DecidingRule(const Frame& frame);
    uint16_t ApplyEncryption(Frame& frame, const FwRuleRecord& rule) const;
    bool FwIsSpoofed(const FrameInfo& info) const;
    bool ComesFromItsSide(const FrameInfo& info);
    void ReadTimeOfDay();

    // The control functions, in firewall_control.cpp.
    bool ReadTable(IoctlRequest& request);
    bool SortRules(IoctlRequest& request);
    bool SetParams(IoctlRequest& request);
    bool GetParams(IoctlRequest& request);
    bool GetMode(IoctlRequest& request);
    bool SetMode(IoctlRequest& request);
    bool SetIpsecValue(IoctlRequest& request);
    bool SetCounters(IoctlRequest& request);
    bool GetCounters(IoctlRequest& request);
    bool ReadEvents(IoctlRequest& request);
    bool ClearNetworks(IoctlRequest& request);
    bool AddNetwork(IoctlRequest& request);
    template <RuleListType List, ListEnd End>
    bool AddRule(IoctlRequest& request);
    bool ClearRules(IoctlRequest& request);
    bool RemoveTempRule(IoctlRequest& request);
    bool SetProperties(IoctlRequest& request);
    template <FilterMode Mode>
    bool EnterMode(IoctlRequest& request);

    DriverState& state_;
    const Clock& clock_;
    TimeOfDay time_of_day_;
    FwParams params_;
    HalfOpenSettings half_open_settings_;
    FilterMode mode_ = FilterMode::Filtering;
    FwCounters counters_;
    std::vector<IpNetwork> spoofing_networks_;
    IngressCheck ingress_;
    FwEventQueue events_;
    FwEventBuffer event_buffer_;  // kept for its storage
    RuleTable rules_;
    DynamicRules dynamic_rules_{rules_, events_, params_, counters_, time_of_day_};
    HalfOpenTracker half_open_;
};

}  // namespace quorvane::driver
