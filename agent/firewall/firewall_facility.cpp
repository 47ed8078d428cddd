#include "agent/firewall/firewall_facility.h"

#include "agent/firewall/property_request.h"
#include "agent/firewall/report_requests.h"
#include "agent/firewall/rule_requests.h"
#include "agent/firewall/state_print.h"
#include "common/trace.h"

namespace quorvane::agent {
namespace {

constexpr struct {
    Request code;
    Role role;
    Answer (*handler)(Firewall&, RequestContext&);
} kRoutes[] = {
    {Request::ClearStatistics, Role::Commander, ClearStatistics},
    {Request::GetFwCounters, Role::AlertReceiver, GetFwCounters},
    {Request::GetStatistics, Role::StatisticsReceiver, GetStatistics},
    {Request::LoadFwProperties, Role::Commander, LoadFwProperties},
    {Request::GetActiveSessions, Role::AlertReceiver, GetActiveSessions},
    {Request::GetConnections, Role::AlertReceiver, GetConnections},
    {Request::LoadFwFilter, Role::Commander, LoadOldFilter},
    {Request::LoadTempRules, Role::Commander, LoadTempRules},
    {Request::DisableFirewall, Role::Commander, SetFirewallMode},
    {Request::EnableFirewall, Role::Commander, SetFirewallMode},
    {Request::LoadComplexFilter, Role::Commander, LoadComplexFilter},
};

constexpr uint32_t kMinutesBetweenStatisticsSaves = 60;
constexpr uint32_t kMinutesBetweenConfigurationSaves = 30;

// The first time comes after half a period.
bool IsDue(uint32_t minute, uint32_t period) {
    return minute % period == period / 2;
}

}  // namespace

std::vector<RequestRoute> FirewallFacility::Routes() {
    std::vector<RequestRoute> routes;
    for (const auto& route : kRoutes) {
        routes.push_back(
            {route.code, route.role, Facility::Firewall, std::bind_front(route.handler, std::ref(firewall_))});
    }
    return routes;
}

bool FirewallFacility::StartFirewall() {
    firewall_.monitor.LoadStatistics();
    threads_.emplace_back([this] { ActiveSessionsMonitoring(); });
    threads_.emplace_back([this] { FW_StatisticsDataProcessor(); });
    threads_.emplace_back([this] { firewall_.frames.FW_MainFrameProcessor(); });
    threads_.emplace_back([this] { TempRulesSaver(); });
    return true;
}

void FirewallFacility::LoadFirewallAtStart() {
    FirewallConfiguration& configuration = firewall_.configuration;
    const std::optional<SavedTempRules> temp_rules = configuration.ReadFilterConfiguration();
    saved_file_read_ = true;
    if (temp_rules) {
        firewall_.driver.SetFwProperties(configuration.Get().half_open);
    } else {
        if (!configuration.SavedFileMissing()) PrintInfo("        Error reading FireWall saved configuration.");
        configuration.SaveFilterConfiguration();
    }

    configuration.Change(
        [&](FirewallState& state) { state.params.filter_address = firewall_.services.state.filter_address; });
    // Before the rules, which must not work for a moment without their anti-spoofing check.
    configuration.FollowAgentPorts();

    if (!StrategyInForce().name.empty()) {
        const bool loaded = firewall_.installer.LoadCrFwStrategy();
        if (loaded) PrintActivated(Facility::Firewall);
        firewall_.services.log.WriteLogEvent(
            {.id = loaded ? LogId::FwStrategyActivated : LogId::FwStrategyActivationFailed,
             .name = StrategyInForce().name});
    }
    firewall_.temp_rules.Restore(Field(temp_rules));
    firewall_.driver.SetFwFilterMode(configuration.Get().mode);
}

void FirewallFacility::StopFirewall() {
    threads_.clear();
    firewall_.monitor.SaveStatistics();
}

void FirewallFacility::FW_StatisticsDataProcessor() {
    while (firewall_.services.state.Pause(std::chrono::minutes(1))) MinutePass();
}

void FirewallFacility::MinutePass() {
    ++minutes_running_;
    if (IsDue(minutes_running_, kMinutesBetweenStatisticsSaves)) {
        PrintDebug(Facility::Agent, "Save Statistics.");
        firewall_.monitor.SaveStatistics();
    }
    if (IsDue(minutes_running_, kMinutesBetweenConfigurationSaves)) {
        PrintDebug(Facility::Firewall, "Save Configuration.");
        SaveConfiguration();
    } else if (firewall_.configuration.SaveFailed()) {
        // A block that could not be saved, or whose end could not, would be wrong after a crash.
        SaveConfiguration();
    }
    for (const UserGrant& grant : firewall_.temp_rules.AgeTempRules()) firewall_.hooks.user_rule_ending(grant);
    firewall_.monitor.Age();

    const FirewallSettings settings = firewall_.configuration.Get().settings;
    if (settings.sort_rules && ++minutes_unsorted_ >= settings.sort_minutes) {
        minutes_unsorted_ = 0;
        firewall_.driver.SortFwRules();
    }
}

// Besides the half-hourly saving: a block must outlive a crash of the agent.
void FirewallFacility::TempRulesSaver() {
    const Wakeup& changed = firewall_.temp_rules_changed;
    while (WaitReadable(changed.Fd(), kForever, &firewall_.services.state.Stopping()) == IoResult::Done) {
        changed.Clear();
        // A watch may block a host before the start has read the file; the restored list is saved after it.
        if (saved_file_read_) firewall_.configuration.SaveFilterConfiguration();
    }
}

void FirewallFacility::ActiveSessionsMonitoring() {
    // Most sessions end when their answer rule expires. This finds those that never had one.
    const auto idle_limit = [this] {
        return 2 * std::max<uint32_t>(firewall_.configuration.Get().params.idle_seconds, 1);
    };
    while (firewall_.services.state.Pause(std::chrono::seconds(idle_limit())))
        firewall_.monitor.EndIdleSessions(idle_limit());
}

bool FirewallFacility::SetDebugFilter(std::string_view arguments) {
    firewall_.trace.SetFwDebugFilter(arguments);
    return true;
}

bool FirewallFacility::ShowState(std::string_view /*arguments*/) {
    PrintFirewallState(firewall_);
    return true;
}

}  // namespace quorvane::agent
