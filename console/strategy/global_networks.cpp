#include "console/strategy/global_networks.h"

#include <algorithm>

namespace quorvane::console {

GlobalNetworkTable::Slot* GlobalNetworkTable::FindSlot(uint32_t address) {
    for (Slot& slot : slots_)
        if (slot.uses > 0 && slot.network == NetworkOf(address)) return &slot;
    return nullptr;
}

bool GlobalNetworkTable::AddGlobalAddress(uint32_t address) {
    if (Slot* slot = FindSlot(address)) {
        ++slot->uses;
        return true;
    }
    const auto unused = std::ranges::find(slots_, size_t{0}, &Slot::uses);
    if (unused == slots_.end()) return false;
    *unused = {NetworkOf(address), 1};
    return true;
}

void GlobalNetworkTable::ReleaseGlobalAddress(uint32_t address) {
    if (Slot* slot = FindSlot(address)) --slot->uses;
}

void GlobalNetworkTable::CopyInto(NatMainSettings& settings) const {
    settings.networks.fill({0, kMask});
    settings.network_count = 0;
    for (const Slot& slot : slots_)
        if (slot.uses > 0 && slot.network != 0) settings.networks[settings.network_count++].address = slot.network;
}

}  // namespace quorvane::console
