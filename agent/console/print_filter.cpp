#include "agent/console/print_filter.h"

#include "agent/console/state_reports.h"
#include "agent/core/debug_text.h"

namespace quorvane::agent {
namespace {

// The next four modes do the same for the polled requests.
enum Mode : uint32_t { kOnly, kAdd, kRemove, kAllBut, kModeCount };

constexpr std::string_view kHelp[] = {
    "    To set the ManagerCommandsPrintFilter use the follow format:",
    "-f0:<Manager_Number>.<Mode>",
    "    Manager_Number : from 0 upto 9",
    "    Mode : 0 - Allow ONLY <Manager_Number>",
    "           1 - Add <Manager_Number> to those are allowed",
    "           2 - extract <Manager_Number> from those are allowed",
    "           3 - allow all Managers EXCEPT <Manager_Number>",
    "                  <Manager_Number>=0 - allow ALL managers",
    "  Modes 4 -7 - similarly control the displaying of PERIODIC commands",
};

void Apply(SessionTrace::Flags& flags, size_t chosen, uint32_t mode) {
    for (size_t slot = kCommanderSlot; slot <= kLastManagerSlot; ++slot) {
        if (slot == chosen) {
            flags[slot] = mode == kOnly || mode == kAdd;
        } else if (mode == kOnly || mode == kAllBut) {
            flags[slot] = mode == kAllBut;
        }
    }
}

void ShowFlags(std::string line, const SessionTrace::Flags& flags) {
    for (size_t slot = kCommanderSlot; slot <= kLastManagerSlot; ++slot) {
        line += flags[slot] ? " " + std::to_string(slot) : " _";
    }
    Show(line);
}

}  // namespace

void SetManagerPrintFilter(SessionTrace& trace, std::string_view arguments) {
    const auto numbers = TakeDottedBytes<2>(arguments, ':', kDecimal);
    const auto [session, mode] = numbers.value_or(std::array<uint8_t, 2>{});
    if (numbers && session <= kLastManagerSlot && mode < 2 * kModeCount) {
        Apply(mode < kModeCount ? trace.printed : trace.polls_printed, session, mode % kModeCount);
    } else {
        for (const std::string_view line : kHelp) Show(line);
    }
    ShowFlags("Printing is now allowed for Commands of Managers:", trace.printed);
    ShowFlags(" Watching periodic commands allowed for Managers:", trace.polls_printed);
}

}  // namespace quorvane::agent
