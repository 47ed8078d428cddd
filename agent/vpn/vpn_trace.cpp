#include "agent/vpn/vpn_trace.h"

#include "agent/core/debug_text.h"

namespace quorvane::agent {
namespace {

constexpr uint8_t kListSend = 2;
constexpr uint8_t kListReceive = 3;

constexpr const char* kUsage[] = {
    kDebugFilterHelpHeading,
    "-f3:<0xFP>",
    "-f3:<0xBA>.<0xCI>.<0xCO>.<0xTR>[/<IP partner>] or",
    "-f3:<0xBA> ",
    " BA Flag : 0x1  - To show /Not show binary tree during change ",
    " BA Flag : 0x2  - immediately to show send tree  ",
    " BA Flag : 0x3  - immediately to show receive tree ",
    " BA Flag : 0x4  - immediately to show receive and send tree ",
    " CI Flag : 0x0 / 0x1  - Filtering /Not Filtering input frames",
    " CA Flag : 0x0 / 0x1  - Filtering /Not Filtering output frames",
    " TR Flag : 0x0 / 0x1  - Filtering /Not Filtering tracing",
};

struct Switches {
    uint8_t associations, received, sent, driver;
};

// The fourth may be left out.
std::optional<Switches> TakeSwitches(std::string_view& text) {
    const auto flags = TakeFilterFlags<3>(text);
    if (!flags) return std::nullopt;
    const auto [associations, received, sent] = *flags;
    const auto driver = text.starts_with('.') ? TakeDottedBytes<1>(text, '.', kHexadecimal) : std::array<uint8_t, 1>{};
    if (!driver || associations > kListReceive || received > 1 || sent > 1 || driver->front() > 1) return std::nullopt;
    return Switches{associations, received, sent, driver->front()};
}

}  // namespace

VpnTrace::Listing VpnTrace::SetDebugPrintFilter(std::string_view arguments) {
    const std::optional<Switches> given = TakeSwitches(arguments);
    if (given) {
        associations = given->associations != 0;
        received = given->received != 0;
        sent = given->sent != 0;
        driver = given->driver != 0;
        if (received || sent) address_ = TakeDottedBytes<4>(arguments, '/', kDecimal).value_or(address_);
    } else {
        for (const char* line : kUsage) ShowLine("%s", line);
    }
    const Switches shown = given.value_or(Switches{associations, received, sent, driver});
    ShowLine("Settings now are: Flags=%x.%x.%x.%x IP=%d.%d.%d.%d ", shown.associations, shown.received, shown.sent,
             shown.driver, address_[0], address_[1], address_[2], address_[3]);
    if (shown.associations == kListSend) return Listing::Send;
    return shown.associations == kListReceive ? Listing::Receive : Listing::None;
}

}  // namespace quorvane::agent
