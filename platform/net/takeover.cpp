#include "platform/net/takeover.h"

#include <fcntl.h>

#include "platform/files.h"
#include "platform/net/card_gate.h"
#include "platform/net/net_error.h"
#include "platform/net/netlink.h"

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

// A card that is already taken has nothing of its own left, and what is remembered of it holds. After a restart of
// the machine it has been configured afresh.
InterfaceSetup Remember(const std::string& card, const InterfaceSetup& present) {
    const RegistryKey key = TakeoverKey();
    const InterfaceSetup remembered = LoadInterfaceSetup(key);
    const bool has_ipv6 = HasIpv6(card);
    InterfaceSetup setup = (present.Ipv4Part().addresses.empty() ? remembered : present).Ipv4Part();
    setup.Append((has_ipv6 ? present : remembered).Ipv6Part());
    Require(SaveInterfaceSetup(key, setup) && (!has_ipv6 || key.Set(kIpv6Value, 1U)) && key.Set(kCardValue, card),
            "remember the card's addresses in the registry");
    return setup;
}

void GiveBack(Netlink& netlink, const std::string& name) {
    const RegistryKey key = TakeoverKey();
    InterfaceSetup setup = LoadInterfaceSetup(key);
    if (const std::optional<Interface> tap = netlink.FindInterface(kTapName)) {
        // The administrator may have renumbered the gateway meanwhile.
        if (InterfaceSetup present = netlink.ReadSetup(tap->index).Ipv4Part(); !present.addresses.empty()) {
            present.Append(setup.Ipv6Part());
            setup = present;
            Require(SaveInterfaceSetup(key, setup), "remember the TAP's addresses in the registry");
        }
        netlink.RemoveInterface(tap->index);
    }
    if (const std::optional<Interface> card = netlink.FindInterface(name)) {
        const bool had_ipv6 = key.GetDword(kIpv6Value).has_value();
        if (had_ipv6) SwitchIpv6(name, true);
        netlink.BringUp(card->index);
        netlink.ApplySetup(card->index, had_ipv6 ? setup : setup.Ipv4Part());
    }
    ReopenCard();
    Require(key.Remove(), "forget the card in the registry");
}

}  // namespace

TakenCard TakeOverCard(const std::string& name, unsigned max_mtu) {
    Netlink netlink;
    const Interface card = netlink.RequireCard(name);
    const std::optional<std::string> earlier = TakeoverKey().GetString(kCardValue);
    if (earlier && *earlier != name) GiveBack(netlink, *earlier);

    const InterfaceSetup present = netlink.ReadSetup(card.index);
    const InterfaceSetup setup = Remember(name, present);
    ShutCard(name);
    SwitchIpv6(name, false);

    TakenCard taken{card.index, std::make_unique<CardSocket>(card.index), std::make_unique<TapDevice>(kTapName)};
    const int tap = netlink.RequireCard(kTapName).index;
    SwitchIpv6(kTapName, false);
    netlink.Reshape({.index = tap, .hardware = card.hardware, .mtu = std::min(card.mtu, max_mtu)}, kTapQueueLength);
    netlink.BringUp(tap);
    netlink.BringUp(card.index);

    // The TAP gets everything before the card loses it, so that being killed in between loses nothing.
    if (!present.Ipv4Part().addresses.empty() || netlink.ReadSetup(tap).addresses.empty()) {
        netlink.ApplySetup(tap, setup.Ipv4Part());
    }
    netlink.RemoveIpv4Addresses(card.index);
    return taken;
}

bool GiveCardBack(std::string& problem) {
    const std::optional<std::string> card = TakeoverKey().GetString(kCardValue);
    if (!card) return true;
    try {
        Netlink netlink;
        GiveBack(netlink, *card);
        return true;
    } catch (const NetError& error) {
        problem = error.what();
        return false;
    }
}

}  // namespace quorvane
