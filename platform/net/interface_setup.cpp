#include "platform/net/interface_setup.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace quorvane {
namespace {

constexpr std::string_view kAddressesValue = "Addresses", kRoutesValue = "Routes";

template <typename Visitor>
void VisitFields(InterfaceAddress& address, Visitor visit) {
    visit(std::quoted(address.local), std::quoted(address.peer), std::quoted(address.broadcast), address.scope);
}

template <typename Visitor>
void VisitFields(InterfaceRoute& route, Visitor visit) {
    visit(std::quoted(route.destination), std::quoted(route.gateway), std::quoted(route.source), route.table,
          route.metric, route.scope, route.protocol, route.mtu, route.on_link);
}

template <typename Item>
MultiString ToLines(std::vector<Item> items) {
    MultiString lines;
    for (Item& item : items) {
        std::ostringstream line;
        VisitFields(item, [&](auto&& first, auto&&... others) { line << first, ((line << ' ' << others), ...); });
        lines.push_back(line.str());
    }
    return lines;
}

template <typename Item>
std::vector<Item> FromLines(const std::optional<MultiString>& lines) {
    std::vector<Item> items;
    for (const std::string& text : lines.value_or(MultiString{})) {
        std::istringstream line(text);
        Item item;
        VisitFields(item, [&](auto&&... fields) { (line >> ... >> fields); });
        if (line) items.push_back(item);
    }
    return items;
}

InterfaceSetup PartOf(InterfaceSetup setup, bool ipv6) {
    const auto foreign = [&](const auto& item) { return item.IsIpv6() != ipv6; };
    std::erase_if(setup.addresses, foreign);
    std::erase_if(setup.routes, foreign);
    return setup;
}

}  // namespace

InterfaceSetup InterfaceSetup::Ipv4Part() const {
    return PartOf(*this, false);
}

InterfaceSetup InterfaceSetup::Ipv6Part() const {
    return PartOf(*this, true);
}

void InterfaceSetup::Append(const InterfaceSetup& other) {
    addresses.insert(addresses.end(), other.addresses.begin(), other.addresses.end());
    routes.insert(routes.end(), other.routes.begin(), other.routes.end());
}

bool SaveInterfaceSetup(const RegistryKey& key, const InterfaceSetup& setup) {
    return key.Set(kAddressesValue, ToLines(setup.addresses)) && key.Set(kRoutesValue, ToLines(setup.routes));
}

InterfaceSetup LoadInterfaceSetup(const RegistryKey& key) {
    return {FromLines<InterfaceAddress>(key.GetMultiString(kAddressesValue)),
            FromLines<InterfaceRoute>(key.GetMultiString(kRoutesValue))};
}

}  // namespace quorvane
