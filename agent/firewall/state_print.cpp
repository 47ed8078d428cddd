#include "agent/firewall/state_print.h"

#include "agent/core/debug_text.h"

namespace quorvane::agent {

void PrintFirewallState(Firewall& firewall) {
    const FrameTotals frames = firewall.frames.TakeRecentTotals();
    ShowLine("............Number of Frame(s) since last time:............");
    ShowLine("%10d=Total %10d=Passed %10d=Dropped %6d=Rejected", frames.read, frames.passed, frames.dropped,
             frames.rejected);

    const DriverTableSizes tables = firewall.frames.TableSizes();
    ShowLine("............Number of rule(s):.............................");
    ShowLine("%10d=Backward    %4d=Temporal     %4d=Permanent %4d=TCP_SYN", tables.dynamic_rules,
             tables.temporary_rules, tables.strategy_rules, tables.half_open_records);

    const FirewallState state = firewall.configuration.Get();
    const WatchLists lists = firewall.monitor.Lists();
    ShowLine("............Element(s) in lists:...........................");
    ShowLine("%10d=LimitHosts  %4d=SuspicHosts  %4d=TmpRules", lists.limited_hosts.size(),
             firewall.monitor.SuspiciousCount(), firewall.temp_rules.Entries().size());
    ShowLine("%10d=MonitorNet-s %3d=SpoofingCheckedNet-s", lists.monitored_networks.size(),
             state.spoofing_networks.size());

    const FwParams& params = state.params;
    const FirewallSettings& settings = state.settings;
    ShowLine("............Strategy Flags:................................");
    ShowLine("%3d=BackwardTTL  %d=SYN  %d=FTP  %d=PortMapper  %d=Spoofing  %d=DriverQueue", params.idle_seconds,
             state.half_open.enabled, params.ftp_rules, params.rpc_rules, params.anti_spoofing,
             params.refuse_when_queue_full);
    ShowLine("%3d(%3d)=Traffic  %d(%2d/%3d)=Passwords  %d(%2d:%2d/%3d)=ShortTelnetSession", settings.traffic_watch,
             settings.traffic_minutes, settings.passwords.enabled, settings.passwords.threshold,
             settings.passwords.window_minutes, settings.short_sessions.enabled, settings.short_session_minutes,
             settings.short_sessions.threshold, settings.short_sessions.window_minutes);
}

}  // namespace quorvane::agent
