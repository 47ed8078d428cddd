#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/shell/base_object.h"
#include "protocol/property_messages.h"

namespace quorvane::console {

// An entry of a list of networks: a network object or a single address.
struct NetworkRef {
    ObjectId network = kNoObject;
    std::optional<uint32_t> address = std::nullopt;

    bool operator==(const NetworkRef&) const = default;
};

struct AlertDestination {
    static constexpr size_t kMaxName = 49;

    uint32_t address = 0;
    std::string name;  // empty if the address was typed

    bool operator==(const AlertDestination&) const = default;
};

// A host object whose traffic is limited.
struct TrafficHost {
    std::string name;
    LimitedHost limit;
};

// All that is stored of a strategy's properties, with the defaults.
struct StrategySettings {
    PropertiesSettings block;
    HalfOpenSettings syn_flood;
    std::vector<AlertDestination> alert_destinations;
    std::vector<NetworkRef> monitored_networks;
    std::vector<NetworkRef> spoofing_networks;

    bool operator==(const StrategySettings&) const = default;
};

// The agent-wide firewall settings that travel with a strategy.
class CFilterProperties : public CBaseObject {
public:
    static constexpr size_t kMaxName = 9;

    explicit CFilterProperties(ObjectStore& store) : CBaseObject(store, ObjectType::Properties) {}

    StrategySettings& Settings() { return settings_; }
    const StrategySettings& Settings() const { return settings_; }

    // What an agent is sent: the two blocks and the four lists, with addresses in place of objects. A list that names
    // something other than a stored network refuses the whole, with words for the administrator.
    std::optional<Refusal> ExpandNetworks(FirewallProperties& properties) const;

    void FillDataBuffer(ByteWriter& out) const override;
    void DecodDataBuffer(ByteReader& in) override;
    void FillSpoofingBuffer(ByteWriter& out) const override;
    void DecodSpoofingBuffer(ByteReader& in) override;

private:
    StrategySettings settings_;
};

// The stored properties `id`; the defaults for kNoObject.
std::optional<CFilterProperties> LoadStrategyProperties(ObjectStore& store, ObjectId id);

// These belong to no strategy: each takes them from the host objects as they are when it is installed.
std::vector<TrafficHost> CollectTrafficHosts(ObjectStore& store);

}  // namespace quorvane::console
