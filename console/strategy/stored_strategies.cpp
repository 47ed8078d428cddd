#include "console/strategy/stored_strategies.h"

#include "console/strategy/filter.h"
#include "console/strategy/filter_properties.h"
#include "console/strategy/nat_strategy.h"

namespace quorvane::console {
namespace {

std::vector<ObjectId> NamedBy(const CFilter& strategy) {
    std::vector<ObjectId> ids{strategy.GetPropertiesId(), strategy.GetPartnersId()};
    for (const FilterRule& rule : strategy.Rules())
        ids.insert(ids.end(), {rule.source.object, rule.destination.object, rule.service.object});
    return ids;
}

std::vector<ObjectId> NamedBy(const CNATStrg& strategy) {
    std::vector<ObjectId> ids;
    for (const NatList list : kNatLists)
        for (const NatAssignment& line : strategy.GetAssignments(list))
            ids.insert(ids.end(), {line.local.id, line.global.id});
    return ids;
}

std::vector<ObjectId> NamedBy(const CFilterProperties& properties) {
    std::vector<ObjectId> ids;
    for (const auto* list : {&properties.Settings().monitored_networks, &properties.Settings().spoofing_networks})
        for (const NetworkRef& entry : *list) ids.push_back(entry.network);
    return ids;
}

template <typename Object>
std::vector<ObjectId> NamedByStored(ObjectStore& store, ObjectId id) {
    const std::optional<Object> object = LoadObject<Object>(store, id);
    std::vector<ObjectId> ids = object ? NamedBy(*object) : std::vector<ObjectId>{};
    std::erase(ids, kNoObject);
    return ids;
}

class StoredStrategies : public StrategyObjects {
public:
    std::vector<ObjectId> NamedObjects(ObjectStore& store, ObjectId id, ObjectType type) const override {
        switch (type) {
            case ObjectType::Filter: return NamedByStored<CFilter>(store, id);
            case ObjectType::NatStrategy: return NamedByStored<CNATStrg>(store, id);
            case ObjectType::Properties: return NamedByStored<CFilterProperties>(store, id);
            default: return {};
        }
    }

    std::optional<uint16_t> LogCapacity(ObjectStore& store, ObjectId id) const override {
        const std::optional<CFilterProperties> properties = LoadObject<CFilterProperties>(store, id);
        if (!properties) return std::nullopt;
        return properties->Settings().block.firewall.log_capacity;
    }

    Result SavePolling(ObjectStore& store, ObjectId id, uint16_t polling_interval,
                       uint16_t log_entries_before_reading) const override {
        std::optional<CFilterProperties> properties = LoadObject<CFilterProperties>(store, id);
        if (!properties) return Result::Ok;
        FirewallSettings& settings = properties->Settings().block.firewall;
        settings.log_period = polling_interval;
        settings.log_margin = log_entries_before_reading;
        return properties->SaveObjectData();
    }
};

}  // namespace

void RegisterStrategyObjects(ObjectStore& store) {
    store.SetStrategyObjects(std::make_unique<StoredStrategies>());
}

}  // namespace quorvane::console
