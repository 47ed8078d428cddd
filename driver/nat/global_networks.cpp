#include "driver/nat/global_networks.h"

#include <algorithm>
#include <tuple>

#include "driver/core/flow.h"

namespace quorvane::driver {
namespace {

size_t HostIndex(uint32_t address) {
    return address % kNatHostsPerNetwork;
}

// The network's own address and its broadcast address: nothing that is sent to either comes back in.
size_t FirstIndex(const IpNetwork& network) {
    return HostIndex(network.address);
}

size_t EndIndex(const IpNetwork& network) {
    return HostIndex(network.address | ~network.mask);
}

Slot SlotAt(size_t network, size_t index) {
    return static_cast<Slot>(network * kNatHostsPerNetwork + index);
}

}  // namespace

void GlobalNetworks::Load(const NatTableImage& image) {
    for (Slot slot = 0; slot < kHosts; ++slot) Release(slot);

    const size_t count = image.settings.network_count <= kNatNetworks ? image.settings.network_count : 1;
    networks_.assign(image.settings.networks.begin(), image.settings.networks.begin() + count);
    for (size_t number = 0; number < count; ++number) {
        IpNetwork& network = networks_[number];
        network.address &= network.mask;
        for (size_t index = FirstIndex(network); index < EndIndex(network); ++index) {
            const uint32_t local = image.static_table[number][index];
            if (local != kAnyAddress) hosts_[SlotAt(number, index)] = {.local = local, .rank = kStatic};
        }
    }
    // Backwards, so that the first of two assignments to one local address is the one that is found.
    for (Slot slot = kHosts; slot-- > 0;) {
        if (hosts_[slot].rank == kStatic) by_local_.MoveToFront(HashOf(hosts_[slot].local), slot);
    }

    ranges_ = image.dynamic_ranges;
    std::erase_if(ranges_, [](const auto& range) { return range.priority == kFree || range.priority >= kStatic; });
    std::ranges::stable_sort(ranges_, std::greater(), &NatDynamicRange::priority);
}

Assignment GlobalNetworks::GlobalFor(const FrameInfo& info, Turn turn) {
    if (const Slot slot = SlotOfLocal(info.source); slot != kNoSlot) {
        return turn != Turn::Answers ? Use(slot, GlobalAt(slot), info.time) : AssignmentAt(slot, GlobalAt(slot));
    }
    for (const NatDynamicRange& range : ranges_) {
        if (range.first_local > info.source || info.source > range.last_local) continue;
        return turn != Turn::Answers ? Lease(range, info, turn == Turn::Opens) : Assignment::Exhausted();
    }
    return {};
}

Assignment GlobalNetworks::LocalFor(uint32_t global) const {
    const Slot slot = SlotOfGlobal(global);
    return slot != kNoSlot ? AssignmentAt(slot, hosts_[slot].local) : Assignment{};
}

bool GlobalNetworks::Covers(uint32_t local) const {
    return SlotOfLocal(local) != kNoSlot || std::ranges::any_of(ranges_, [&](const NatDynamicRange& range) {
               return range.first_local <= local && local <= range.last_local;
           });
}

std::optional<uint32_t> GlobalNetworks::StaticLocalFor(uint32_t global) const {
    const Slot slot = SlotOfGlobal(global);
    return slot != kNoSlot && hosts_[slot].rank == kStatic ? std::optional(hosts_[slot].local) : std::nullopt;
}

void GlobalNetworks::ExpireLeasesUnusedSince(uint32_t threshold) {
    for (Slot slot = 0; slot < kHosts; ++slot) {
        const Host& host = hosts_[slot];
        if (host.rank == kFree || host.rank == kStatic || host.last_use >= threshold) continue;
        Release(slot);
        ++log_.counters.leases_expired;
    }
}

Slot GlobalNetworks::SlotOfLocal(uint32_t local) const {
    return by_local_.Find(HashOf(local), [&](Slot slot) { return hosts_[slot].local == local; });
}

Slot GlobalNetworks::SlotOfGlobal(uint32_t global) const {
    const size_t index = HostIndex(global);
    for (size_t number = 0; number < networks_.size(); ++number) {
        const Slot slot = SlotAt(number, index);
        if (hosts_[slot].rank != kFree && index != FirstIndex(networks_[number]) && GlobalAt(slot) == global) {
            return slot;
        }
    }
    return kNoSlot;
}

uint32_t GlobalNetworks::GlobalAt(Slot slot) const {
    return networks_[slot / kNatHostsPerNetwork].address | slot % kNatHostsPerNetwork;
}

Assignment GlobalNetworks::AssignmentAt(Slot slot, uint32_t address) const {
    return {hosts_[slot].rank == kStatic ? NatKind::Static : NatKind::Dynamic, address};
}

Assignment GlobalNetworks::Use(Slot slot, uint32_t address, uint32_t now) {
    hosts_[slot].last_use = now;
    return AssignmentAt(slot, address);
}

Assignment GlobalNetworks::Lease(const NatDynamicRange& range, const FrameInfo& info, bool may_take_over) {
    const Slot slot = BestSlotFor(range, may_take_over);
    if (slot == kNoSlot) {
        if (range.log != 0) log_.Report(NatEventType::NoLease, NatKind::Dynamic, info, {info.source});
        return Assignment::Exhausted();
    }
    Host& host = hosts_[slot];
    ++(host.rank == kFree ? log_.counters.leases_in_use : log_.counters.leases_taken_over);
    ++log_.counters.leases_granted;
    if (host.log) log_.Report(NatEventType::LeaseTakenOver, NatKind::Dynamic, info, {host.local}, {info.source});
    host = {.local = info.source, .rank = range.priority, .log = range.log != 0};
    by_local_.MoveToFront(HashOf(host.local), slot);
    return Use(slot, GlobalAt(slot), info.time);
}

// The first free address, else the longest unused lease of the lowest priority below the range's. The machine's own
// addresses are never lent: what comes to them is the machine's.
Slot GlobalNetworks::BestSlotFor(const NatDynamicRange& range, bool may_take_over) const {
    if (range.network >= networks_.size()) return kNoSlot;
    const IpNetwork& network = networks_[range.network];
    const auto worth = [&](Slot slot) { return std::tie(hosts_[slot].rank, hosts_[slot].last_use); };
    Slot best = kNoSlot;
    for (size_t index = std::max<size_t>(range.first_host, FirstIndex(network) + 1);
         index <= range.last_host && index < EndIndex(network); ++index) {
        const Slot slot = SlotAt(range.network, index);
        if (host_.Owns(GlobalAt(slot))) continue;
        if (hosts_[slot].rank == kFree) return slot;
        if (may_take_over && hosts_[slot].rank < range.priority && (best == kNoSlot || worth(slot) < worth(best)))
            best = slot;
    }
    return best;
}

void GlobalNetworks::Release(Slot slot) {
    const bool leased = hosts_[slot].rank != kFree && hosts_[slot].rank != kStatic;
    // The agent may have zeroed the counters meanwhile.
    if (leased && log_.counters.leases_in_use > 0) --log_.counters.leases_in_use;
    hosts_[slot] = {};
    by_local_.Remove(slot);
}

}  // namespace quorvane::driver
