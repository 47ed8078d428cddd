#include "console/strategy/print/used_objects.h"

#include <set>

#include <fmt/format.h>

#include "console/shell/address_objects.h"
#include "console/shell/group.h"
#include "platform/address.h"

namespace quorvane::console {
namespace {

constexpr std::pair<ObjectType, std::string_view> kTypeLabels[] = {
    {ObjectType::Host, " Host "},   {ObjectType::Range, " Range "},    {ObjectType::Network, " Network "},
    {ObjectType::Group, " Group "}, {ObjectType::User, " UserGroup "},
};

std::string_view TypeLabel(ObjectType type) {
    for (const auto& [labelled, label] : kTypeLabels)
        if (labelled == type) return label;
    return {};
}

std::string GetObjectAddressText(ObjectStore& store, ObjectId id) {
    if (const auto host = LoadObject<CHost>(store, id)) return fmt::format(" {} ", hostadtoa(host->GetAddress()));
    if (const auto network = LoadObject<CNetWork>(store, id))
        return fmt::format(" {} ", hostadtoa(network->GetAddress()));
    if (const auto range = LoadObject<CRange>(store, id)) {
        const auto [first, last] = range->GetAddressRange();
        return fmt::format(" Start {} End {}", hostadtoa(first), hostadtoa(last));
    }
    std::string members;
    if (const auto group = LoadObject<CGroup>(store, id))
        for (const ObjectId member : group->GetMembers()) members += ' ' + store.GetObjectName(member);
    return members;
}

}  // namespace

std::vector<std::string> ListUsedObjects(const CFilter& strategy) {
    ObjectStore& store = strategy.Store();
    std::set<ObjectId> listed;
    std::vector<std::string> lines;
    for (const FilterRule& rule : strategy.Rules()) {
        for (const ObjectId id : {rule.source.object, rule.destination.object}) {
            if (!store.IsObjectIdUsed(id) || !listed.insert(id).second) continue;
            lines.push_back(fmt::format("{} {}{}", TypeLabel(store.GetObjectType(id)), store.GetObjectName(id),
                                        GetObjectAddressText(store, id)));
        }
    }
    return lines;
}

}  // namespace quorvane::console
