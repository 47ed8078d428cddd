#include "driver/setup/driver_registry.h"

#include <algorithm>

#include <fmt/format.h>

#include "common/install_directory.h"
#include "driver/setup/bindings.h"

namespace quorvane::driver {
namespace {

constexpr std::string_view kDialUpService = "NdisWan";

struct Card {
    std::string number;
    std::string service;
};

bool Contains(const MultiString& list, std::string_view text) {
    return std::ranges::find(list, text) != list.end();
}

std::optional<size_t> PositionOfCard(const MultiString& list, std::string_view service) {
    const auto entry = std::ranges::find_if(list, [&](const std::string& text) { return BindingNames(text, service); });
    return entry != list.end() ? std::optional<size_t>(entry - list.begin()) : std::nullopt;
}

void MoveEntry(size_t position, MultiString& from, MultiString& to) {
    if (position >= from.size()) return;
    to.push_back(from[position]);
    from.erase(from.begin() + static_cast<ptrdiff_t>(position));
}

void Prepend(MultiString& list, const std::string& entry) {
    list.insert(list.begin(), entry);
}

// The last of the cards that are to be filtered.
std::optional<Card> ChooseCard(const MultiString& filtration) {
    std::vector<std::string> numbers = NetworkCardsKey().SubKeys();
    std::ranges::stable_sort(numbers, {}, &std::string::size);  // "10" comes after "9"
    std::optional<Card> chosen;
    for (const std::string& number : numbers) {
        const std::optional<std::string> service = NetworkCardsKey().Child(number).GetString("ServiceName");
        if (service && Contains(filtration, *service)) chosen = Card{number, *service};
    }
    return chosen;
}

bool RebindTcpip(const Linkage& own, const std::string& card, Linkage& active, Linkage& disabled) {
    if (Contains(disabled.bind, own.bind.front())) return true;
    const Linkage before = active;
    // The driver's own route may lead through the card as well.
    const std::optional<size_t> position = PositionOfCard(active.route, card);
    if (position && !BindingNames(active.route[*position], kProductWord)) {
        for (const auto list : {&Linkage::bind, &Linkage::exported, &Linkage::route}) {
            MoveEntry(*position, active.*list, disabled.*list);
        }
    }
    if (!Contains(active.bind, own.bind.front())) {
        Prepend(active.bind, own.bind.front());
        Prepend(active.exported, own.exported.front());
        Prepend(active.route, fmt::format("\"{}\" {}", kProductWord, own.route.front()));
    }
    return active == before || (WriteLinkage(LinkageKey(kTcpipService), active) &&
                                WriteLinkage(DisabledLinkageKey(kTcpipService), disabled));
}

bool RebindRasArp(const std::string& own_bind, const std::string& card) {
    const RegistryKey active_key = LinkageKey(kRasArpService), disabled_key = DisabledLinkageKey(kRasArpService);
    if (!active_key.Exists()) return true;
    std::optional<MultiString> active = active_key.GetMultiString(kBindValue);
    std::optional<MultiString> disabled = disabled_key.GetMultiString(kBindValue);
    if (!active || !disabled) return false;
    if (Contains(*disabled, own_bind)) return true;

    const MultiString before = *active;
    if (const std::optional<size_t> position = PositionOfCard(*active, card)) MoveEntry(*position, *active, *disabled);
    if (!Contains(*active, own_bind)) Prepend(*active, own_bind);
    return *active == before || (active_key.Set(kBindValue, *active) && disabled_key.Set(kBindValue, *disabled));
}

}  // namespace

std::optional<DriverConfiguration> ReadDriverRegistry(std::string& problem) {
    const auto fail = [&](std::string_view text) {
        problem = text;
        return std::nullopt;
    };
    const std::optional<MultiString> filtration = DriverParametersKey().GetMultiString(kFiltrationValue);
    const std::optional<uint32_t> installed = DriverParametersKey().GetDword(kInstallSetValue);
    const std::optional<Linkage> own = ReadLinkage(LinkageKey(kProductWord));
    if (!filtration || !installed || !own || own->bind.empty() || own->exported.empty() || own->route.empty()) {
        return fail("The driver is not installed: Filtration, InstallSet or its Linkage is missing from the registry.");
    }
    std::optional<Linkage> active = ReadLinkage(LinkageKey(kTcpipService));
    std::optional<Linkage> disabled = ReadLinkage(DisabledLinkageKey(kTcpipService));
    if (!active || !disabled) return fail("The bindings of TCP/IP are missing from the registry.");
    const std::optional<Card> card = ChooseCard(*filtration);
    if (!card) return fail("Filtration names none of the network cards in the registry.");

    if (!RebindTcpip(*own, card->service, *active, *disabled) ||
        (Contains(*filtration, kDialUpService) && !RebindRasArp(own->bind.front(), card->service))) {
        return fail("The bindings in the registry could not be rewritten.");
    }
    for (const MultiString* list : {&disabled->bind, &active->bind}) {
        if (const std::optional<size_t> position = PositionOfCard(*list, card->service)) {
            return DriverConfiguration{*installed, card->number, (*list)[*position]};
        }
    }
    return fail(fmt::format("TCP/IP has no binding to the card {} in the registry.", card->service));
}

}  // namespace quorvane::driver
