#include "console/strategy/filter_properties.h"

#include <fmt/format.h>

#include "console/shell/address_objects.h"

namespace quorvane::console {
namespace {

constexpr uint16_t kNetworkObjectKind = static_cast<uint16_t>(ObjectType::Network);
constexpr uint16_t kPlainAddressKind = 0xFFFF;

constexpr size_t kBeforeDestinationAddress = 26;
constexpr size_t kBeforeDestinationName = 2;
constexpr size_t kDestinationNameSize = 50;

void EncodeNetworks(ByteWriter& out, const std::vector<NetworkRef>& networks) {
    out.U16(static_cast<uint16_t>(networks.size()));
    for (const NetworkRef& entry : networks) {
        if (entry.address) {
            out.U16(kPlainAddressKind).BigU32(*entry.address);
        } else {
            out.U16(kNetworkObjectKind).U32(entry.network);
        }
    }
}

std::vector<NetworkRef> DecodeNetworks(ByteReader& in) {
    std::vector<NetworkRef> networks;
    for (size_t left = in.U16(); left > 0 && in.Ok(); --left) {
        networks.push_back(in.U16() == kNetworkObjectKind ? NetworkRef{.network = static_cast<ObjectId>(in.U32())}
                                                          : NetworkRef{.address = in.BigU32()});
    }
    return networks;
}

void EncodeDestinations(ByteWriter& out, const std::vector<AlertDestination>& destinations) {
    out.U16(static_cast<uint16_t>(destinations.size()));
    for (const AlertDestination& destination : destinations) {
        out.Zeros(kBeforeDestinationAddress).BigU32(destination.address);
        out.Zeros(kBeforeDestinationName).Text(destination.name, kDestinationNameSize);
    }
}

std::vector<AlertDestination> DecodeDestinations(ByteReader& in) {
    std::vector<AlertDestination> destinations;
    for (size_t left = in.U16(); left > 0 && in.Ok(); --left) {
        in.Skip(kBeforeDestinationAddress);
        const uint32_t address = in.BigU32();
        in.Skip(kBeforeDestinationName);
        destinations.push_back({address, in.Text(kDestinationNameSize)});
    }
    return destinations;
}

std::optional<Refusal> ExpandList(ObjectStore& store, const std::vector<NetworkRef>& entries, std::string_view list,
                                  std::vector<IpNetwork>& networks) {
    for (const NetworkRef& entry : entries) {
        if (entry.address) {
            networks.push_back({*entry.address, kAllOnesAddress});
        } else if (const std::optional<CNetWork> network = LoadObject<CNetWork>(store, entry.network)) {
            networks.push_back({network->GetAddress(), network->GetMask()});
        } else {
            return Refusal{Result::BadData, fmt::format("Error in the properties. {} network {} no longer exists.",
                                                        list, networks.size() + 1)};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<Refusal> CFilterProperties::ExpandNetworks(FirewallProperties& properties) const {
    properties = {};
    properties.settings = settings_.block;
    properties.half_open = settings_.syn_flood;
    for (const AlertDestination& destination : settings_.alert_destinations)
        properties.alert_receivers.push_back({.address = destination.address});
    for (const TrafficHost& host : CollectTrafficHosts(Store())) properties.limited_hosts.push_back(host.limit);

    if (auto refusal = ExpandList(Store(), settings_.monitored_networks, "Monitored", properties.monitored_networks))
        return refusal;
    return ExpandList(Store(), settings_.spoofing_networks, "Excepted", properties.spoofing_networks);
}

void CFilterProperties::FillDataBuffer(ByteWriter& out) const {
    EncodePropertiesSettings(out, settings_.block);
    EncodeDestinations(out, settings_.alert_destinations);
    EncodeNetworks(out, settings_.monitored_networks);
    EncodeHalfOpenSettings(out, settings_.syn_flood);
}

void CFilterProperties::DecodDataBuffer(ByteReader& in) {
    settings_.block = Field(DecodePropertiesSettings(in));
    settings_.alert_destinations = DecodeDestinations(in);
    settings_.monitored_networks = DecodeNetworks(in);
    // The records of older stores end here.
    settings_.syn_flood = in.AtEnd() ? HalfOpenSettings{} : Field(DecodeHalfOpenSettings(in));
}

// An empty list is written too, or the one that was stored before would stay.
void CFilterProperties::FillSpoofingBuffer(ByteWriter& out) const {
    EncodeNetworks(out, settings_.spoofing_networks);
}

void CFilterProperties::DecodSpoofingBuffer(ByteReader& in) {
    settings_.spoofing_networks = DecodeNetworks(in);
}

std::optional<CFilterProperties> LoadStrategyProperties(ObjectStore& store, ObjectId id) {
    return id == kNoObject ? CFilterProperties(store) : LoadObject<CFilterProperties>(store, id);
}

std::vector<TrafficHost> CollectTrafficHosts(ObjectStore& store) {
    std::vector<TrafficHost> hosts;
    for (const ObjectEntry& entry : store.ListObjects(ObjectType::Host)) {
        const std::optional<CHost> host = LoadObject<CHost>(store, entry.id);
        if (!host || !host->GetTrafficControl().enabled) continue;
        const TrafficControl& control = host->GetTrafficControl();
        hosts.push_back({entry.name,
                         {control.covered.first, control.covered.last, control.limit_bytes, control.actions,
                          control.suspend_minutes}});
    }
    return hosts;
}

}  // namespace quorvane::console
