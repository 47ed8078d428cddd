#include "driver/setup/registration.h"

#include "common/install_directory.h"
#include "driver/setup/bindings.h"
#include "platform/address.h"
#include "platform/net/net_error.h"
#include "platform/net/netlink.h"
#include "platform/net/takeover.h"

namespace quorvane::driver {
namespace {

constexpr char kAdapterService[] = "Quorvane1";  // the TAP

struct CardEntry {
    std::string number;
    std::string service;
    std::string product;
    std::string manufacturer;
    std::string description;
};

Linkage LinkageOf(const std::string& service) {
    return {{R"(\Device\)" + service}, {R"(\Device\Tcpip\)" + service}, {'"' + service + '"'}};
}

bool WriteCard(const CardEntry& card, const MultiString& addresses) {
    const RegistryKey key = NetworkCardsKey().Child(card.number);
    return key.Set("ServiceName", card.service) && key.Set("ProductName", card.product) &&
           key.Set("Manufacturer", card.manufacturer) && key.Set("Description", card.description) &&
           key.Set("Title", "[" + card.number + "] " + card.description) &&
           ServicesKey().Child(card.service).Child("Parameters").Child("Tcpip").Set("IPAddress", addresses);
}

// Those of a card that is already taken are on the TAP.
MultiString AddressesOf(Netlink& netlink, const Interface& card) {
    const std::vector<OwnAddress> all = netlink.OwnAddresses();
    MultiString addresses;
    for (const Interface& holder : {card, netlink.FindInterface(kTapName).value_or(Interface{})}) {
        for (const auto& [index, address] : all) {
            if (index == holder.index) addresses.push_back(hostadtoa(address));
        }
        if (!addresses.empty()) break;
    }
    return addresses;
}

bool WriteRegistration(const std::string& card, FacilityMask facilities, const MultiString& addresses) {
    // A dial-up switch that the administrator has put before the card stays.
    MultiString filtration = DriverParametersKey().GetMultiString(kFiltrationValue).value_or(MultiString{});
    if (filtration.empty() || filtration.back() != card) filtration = {card};

    return WriteCard({"1", card, "Ethernet", "", "Ethernet card " + card}, addresses) &&
           WriteCard({"2", kAdapterService, std::string(kProductWord), "Kelmorin", "Quorvane adapter"}, addresses) &&
           WriteLinkage(LinkageKey(kProductWord), LinkageOf(kAdapterService)) &&
           WriteLinkage(LinkageKey(kTcpipService), LinkageOf(card)) &&
           WriteLinkage(DisabledLinkageKey(kTcpipService), {}) &&
           DriverParametersKey().Set(kFiltrationValue, filtration) &&
           DriverParametersKey().Set(kInstallSetValue, facilities);
}

}  // namespace

bool RegisterDriver(const std::string& card, FacilityMask facilities, std::string& problem) {
    try {
        if (card == kTapName) throw NetError("use the card " + card, "it is the driver's own");
        Netlink netlink;
        const MultiString addresses = AddressesOf(netlink, netlink.RequireCard(card));
        Require(WriteRegistration(card, facilities, addresses), "write the driver's registry keys");
        return true;
    } catch (const NetError& error) {
        problem = error.what();
        return false;
    }
}

}  // namespace quorvane::driver
