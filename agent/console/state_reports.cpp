#include "agent/console/state_reports.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <fmt/chrono.h>
#include <fmt/printf.h>

#include "agent/core/debug_text.h"
#include "common/tasks.h"
#include "common/trace.h"

namespace quorvane::agent {
namespace {

constexpr uint32_t kAllCategories = (MaskOf(Facility::DialUp) << 1) - 1;
constexpr uint32_t kLastUnsetTime = 0x10000000;

// ":       1e (10+8+4+2)"
std::string FormatMask(uint32_t mask) {
    std::vector<uint32_t> bits;
    for (uint32_t rest = mask; rest != 0; rest -= bits.back()) bits.push_back(std::bit_floor(rest));
    return fmt::format(":{:9x} ", mask) + (bits.empty() ? "" : fmt::format("({:x})", fmt::join(bits, "+")));
}

std::string TimeOfDayText(uint32_t time) {
    const std::tm local = our_localtime(time);
    return fmt::sprintf("%2d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

std::string DateTimeText(uint32_t time) {
    if (time <= kLastUnsetTime) return "";
    return fmt::format("{} {:%e-%b-%Y}", TimeOfDayText(time), our_localtime(time));
}

int64_t Seconds(Milliseconds time) {
    return std::max<int64_t>(0, std::chrono::floor<std::chrono::seconds>(time).count());
}

void ShowOrigin(const StrategyIdentity& strategy) {
    ShowLine("    Created %s,  Modified %s,", DateTimeText(strategy.created), DateTimeText(strategy.updated));
    ShowLine("      Loaded by %s,  Installed %s.", PaddedAddress(strategy.manager), DateTimeText(strategy.installed));
}

void ShowSession(const SessionSlot& session, Milliseconds uptime) {
    const Request last = session.last_request;
    ShowLine("%2d) %15s  from %s  Priviledge: %s", session.number, hostadtoa(session.peer),
             TimeOfDayText(session.login_time), NameOfPrivilegeLevel(fmt::underlying(session.role.load())));
    ShowLine("   %3d sec left   Last (%s) command=%4d: %s", Seconds(session.idle_until.load() - uptime),
             TimeOfDayText(session.last_request_time), fmt::underlying(last), RequestName(last));
}

}  // namespace

AgentFacility* FindFacility(const StartedFacilities& facilities, Facility number) {
    const auto found = std::ranges::find(facilities, number, &AgentFacility::Number);
    return found == facilities.end() ? nullptr : *found;
}

void Show(std::string_view line) {
    PrintDebug(kRemoteCategory, line);
}

std::vector<std::string> DebugCategoryLines() {
    std::vector<std::string> lines = {"    The <hexa-value> may be any hexadecimal combination of follows:"};
    for (uint16_t n = 0; n <= kLastFacility; ++n) {
        lines.push_back(fmt::sprintf("    %2d) %8lx - %s", n, MaskOf(Facility{n}), GetFacilityNameString(n)));
    }
    return lines;
}

void ShowDebugCategories() {
    for (const std::string& line : DebugCategoryLines()) Show(line);
}

void ShowDebugState(const AgentState& state, const StartedFacilities& facilities) {
    const FacilityMask active = state.active_facilities;
    Show("     Facilities install flags" + FormatMask(state.requested_facilities));
    Show("Actual Facilities functioning" + FormatMask(state.launched_facilities));
    if (active != state.launched_facilities) Show(" Facilities install imitation" + FormatMask(active));
    Show("             Valid Facilities" + FormatMask(active));
    Show("     Agent's resources needed" + FormatMask(GetScaleOfAgentsResources(active)));
    Show("    Driver's resources needed" + FormatMask(GetScaleOfDriverResources(active)));
    SetDebugMask(DebugMask() & kAllCategories);
    Show("         DebugInfo print mask" + FormatMask(DebugMask()));
    ShowDebugCategories();

    const AgentFacility* firewall = FindFacility(facilities, Facility::Firewall);
    ShowLine(firewall != nullptr && firewall->Enabled() ? "%s: ENABLEd" : "%s: DISABLEd",
             GetFacilityNameString(fmt::underlying(Facility::Firewall)));
    Show(PrintHoldMode() ? "Verbosity: Debug Messages won't be lost, lower performance"
                         : "Verbosity: Debug Messages may be lost, higher performance");
}

void ShowStrategyNames(const AgentState& state, const StartedFacilities& facilities) {
    size_t width = 0;
    for (uint16_t n = 1; n <= kLastFacility; ++n) width = std::max(width, std::strlen(GetFacilityNameString(n)));
    for (uint16_t n = 1; n <= kLastFacility; ++n) {
        const AgentFacility* facility = FindFacility(facilities, Facility{n});
        if (facility == nullptr || !Includes(state.active_facilities, Facility{n})) continue;
        const StrategyIdentity strategy = facility->StrategyInForce();
        Show(fmt::format("{:2}){:.<{}}....\"{}\"", n, GetFacilityNameString(n), width, strategy.name));
        if (strategy.manager != 0) ShowOrigin(strategy);
    }
}

void ShowAgentAddress(const AgentServices& agent) {
    const MainSettings settings = agent.configuration.Get();
    ShowLine("IP-address=%s  TCP-port=%d  UDP-Port=%d", hostadtoa(agent.state.filter_address), settings.tcp_port,
             settings.udp_port);
}

void ShowSessions(const SessionTable& sessions, Milliseconds uptime, Milliseconds time_to_check) {
    const SessionTable::Slots slots = sessions.Snapshot();
    Show(fmt::sprintf("        %d Quorvane session(s),   %d sec left to Socket check",
                      std::ranges::count_if(slots, [](const auto& session) { return session != nullptr; }),
                      Seconds(time_to_check)));
    for (size_t number = kCommanderSlot; number < kSlotCount; ++number) {
        if (slots[number]) {
            ShowSession(*slots[number], uptime);
        } else if (number != kServiceSlot) {
            ShowLine("%2d) __free__", number);
        }
    }
}

}  // namespace quorvane::agent
