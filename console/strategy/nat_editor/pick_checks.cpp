#include "console/strategy/nat_editor/pick_checks.h"

#include <fmt/printf.h>

#include "console/shell/address_objects.h"

namespace quorvane::console {
namespace {

// A static translation is one to one. The row that is being changed counts like any other.
std::optional<std::string> CheckStaticHost(const CNATStrg& strategy, NatSide side, ObjectId picked) {
    const uint32_t address = GetHostAddress(strategy.Store(), picked);
    for (const NatAssignment& assignment : strategy.GetAssignments(NatList::Static)) {
        const std::optional<CHost> host = LoadObject<CHost>(strategy.Store(), (assignment.*side).id);
        if (host && host->GetAddress() == address)
            return fmt::sprintf("The object \"%s\" has already been specified in another assignment.", host->GetName());
    }
    return std::nullopt;
}

std::optional<std::string> CheckGlobalNetwork(CNATStrg& strategy, const NatObject& replaced, const NatObject& picked) {
    // Counted afresh, since the picker also lets objects be changed and deleted.
    strategy.RebuildGlobalNetworks();
    strategy.ReleaseGlobalAddress(replaced);
    const std::optional<Refusal> refusal = strategy.AddGlobalAddress(picked);
    return refusal ? std::optional(refusal->text) : std::nullopt;
}

}  // namespace

std::optional<std::string> CheckPick(CNATStrg& strategy, NatList list, NatSide side, const NatObject& replaced,
                                     const NatObject& picked) {
    if (picked.type == ObjectType::Group) return "Group object may not be selected here.";
    if (list == NatList::Static)
        if (auto fault = CheckStaticHost(strategy, side, picked.id)) return fault;
    if (side == &NatAssignment::local || list == NatList::OneAddress || picked == replaced) return std::nullopt;
    if (auto fault = CheckGlobalSpan(strategy.Store(), picked.id)) return fault;
    return CheckGlobalNetwork(strategy, replaced, picked);
}

}  // namespace quorvane::console
