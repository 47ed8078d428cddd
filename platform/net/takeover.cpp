#include "platform/net/takeover.h"

#include <fcntl.h>

#include "platform/files.h"
#include "platform/net/card_gate.h"
#include "platform/net/net_error.h"
#include "platform/net/netlink.h"
#include "platform/program_names.h"
#include "platform/system_log.h"

namespace quorvane {
namespace {

// Frames wait here while the agent catches up with its events.
constexpr unsigned kTapQueueLength = 4096;

constexpr std::string_view kCardValue = "Card", kIpv6Value = "Ipv6";

// What the card was like; it is there for as long as a card is taken.
RegistryKey TakeoverKey() {
    return RegistryKey(R"(SYSTEM\CurrentControlSet\Services\Quorvane\Takeover)");
}

std::filesystem::path Ipv6Switch(const std::string& interface) {
    return std::filesystem::path("/proc/sys/net/ipv6/conf") / interface / "disable_ipv6";
}

// Strict: a datagram is taken from the TAP only from a source that is routed back out of it. The firewall checks
// the same, but it leaves the agent's own traffic alone. The setting goes with the TAP.
void CheckSourcesOnTap() {
    const std::filesystem::path path = std::filesystem::path("/proc/sys/net/ipv4/conf") / kTapName / "rp_filter";
    const UniqueFd file(open(path.c_str(), O_WRONLY | O_CLOEXEC));
    Require(file && WriteAll(file.Get(), AsBytes("1")),
            "check the sources of what comes from " + std::string(kTapName));
}

bool HasIpv6(const std::string& interface) {
    const std::optional<Bytes> disabled = ReadFile(Ipv6Switch(interface));
    return disabled && AsText(*disabled).starts_with('0');
}

// A kernel without IPv6 has no switch.
void SwitchIpv6(const std::string& interface, bool on) {
    if (!FileExists(Ipv6Switch(interface)) || HasIpv6(interface) == on) return;
    const UniqueFd file(open(Ipv6Switch(interface).c_str(), O_WRONLY | O_CLOEXEC));
    Require(file && WriteAll(file.Get(), AsBytes(on ? "0" : "1")), "switch IPv6 on " + interface);
}

// An interface without an address has been emptied, or not yet configured, and then what is remembered holds.
InterfaceSetup CurrentIpv4(const InterfaceSetup& present, const InterfaceSetup& remembered) {
    return (present.Ipv4Part().HasAddress() || !remembered.Ipv4Part().HasAddress() ? present : remembered).Ipv4Part();
}

// A card that is already taken has nothing of its own left. After a restart of the machine it is configured afresh.
InterfaceSetup Remember(const std::string& card, const InterfaceSetup& present) {
    const RegistryKey key = TakeoverKey();
    const InterfaceSetup remembered = LoadInterfaceSetup(key);
    const bool has_ipv6 = HasIpv6(card);
    InterfaceSetup setup = CurrentIpv4(present, remembered).With((has_ipv6 ? present : remembered).Ipv6Part());
    Require(SaveInterfaceSetup(key, setup) && (!has_ipv6 || key.Set(kIpv6Value, 1U)) && key.Set(kCardValue, card),
            "remember the card's addresses in the registry");
    return setup;
}

// The TAP gets everything before the card loses it, so that neither a refusal nor being killed loses anything.
void MoveToTap(Netlink& netlink, int card, int tap, const InterfaceSetup& present, const InterfaceSetup& remembered) {
    if (!present.HasAddress() && !netlink.ReadSetup(tap).HasAddress()) {
        // The machine may have changed since, and that must not keep the gateway shut.
        if (const std::string refused = netlink.ApplySetup(tap, remembered); !refused.empty()) {
            WriteSystemLog(Severity::Warning, ProgramFileName(Program::Driver), "Cannot restore " + refused + ".");
        }
    }
    if (const std::string refused = netlink.ApplySetup(tap, present); !refused.empty()) {
        throw NetError("move the card's settings to " + std::string(kTapName), refused);
    }
    netlink.RemoveSetup(card, present);
}

// Likewise the card gets everything before the TAP goes: other cards' routes may name its address for their source.
// Returns what the kernel has refused.
std::string MoveToCard(Netlink& netlink, const std::string& name, const std::optional<Interface>& tap) {
    const std::optional<Interface> card = netlink.FindInterface(name);
    if (!card) return {};
    const RegistryKey key = TakeoverKey();
    const InterfaceSetup remembered = LoadInterfaceSetup(key);
    // The gateway may have been renumbered meanwhile: on the TAP, or on the card after a restart of the machine.
    const InterfaceSetup ipv4 = CurrentIpv4(netlink.ReadSetup(tap.value_or(*card).index), remembered);
    if (key.GetDword(kIpv6Value)) SwitchIpv6(name, true);
    netlink.BringUp(card->index);
    return netlink.ApplySetup(card->index, ipv4.With(remembered.Ipv6Part()));
}

// What the kernel refuses now it will always refuse, so the card is reopened before that is reported.
void GiveBack(Netlink& netlink, const std::string& name) {
    const std::optional<Interface> tap = netlink.FindInterface(kTapName);
    const std::string refused = MoveToCard(netlink, name, tap);
    if (tap) netlink.RemoveInterface(tap->index);
    ReopenCard();
    Require(TakeoverKey().Remove(), "forget the card in the registry");
    if (!refused.empty()) throw NetError("restore everything on the reopened card " + name, refused);
}

}  // namespace

TakenCard TakeOverCard(const std::string& name, unsigned max_mtu) {
    Netlink netlink;
    const Interface card = netlink.RequireCard(name);
    const std::optional<std::string> earlier = TakeoverKey().GetString(kCardValue);
    if (earlier && *earlier != name) GiveBack(netlink, *earlier);

    const InterfaceSetup present = netlink.ReadSetup(card.index);
    const InterfaceSetup remembered = Remember(name, present);
    ShutCard(name);
    SwitchIpv6(name, false);

    TakenCard taken{card.index, std::make_unique<CardSocket>(card.index), std::make_unique<TapDevice>(kTapName),
                    GateGuard(name, kTapName)};
    const Interface tap = netlink.RequireCard(kTapName);
    SwitchIpv6(kTapName, false);
    CheckSourcesOnTap();
    netlink.Reshape(tap, {.hardware = card.hardware, .mtu = std::min(card.mtu, max_mtu)}, kTapQueueLength);
    netlink.BringUp(tap.index);
    netlink.BringUp(card.index);
    MoveToTap(netlink, card.index, tap.index, present.Ipv4Part(), remembered.Ipv4Part());
    return taken;
}

bool GiveCardBack(std::string& problem) {
    const std::optional<std::string> card = TakeoverKey().GetString(kCardValue);
    if (!card) return true;
    try {
        Netlink netlink;
        // The TAP and the registry hold what the card had; without the card, giving it back would lose that.
        if (!netlink.FindInterface(*card)) {
            problem = "There is no card named " + *card + ": its addresses and routes stay on " +
                      std::string(kTapName) + " until it is back.";
            return false;
        }
        GiveBack(netlink, *card);
        return true;
    } catch (const NetError& error) {
        problem = error.what();
        return false;
    }
}

}  // namespace quorvane
