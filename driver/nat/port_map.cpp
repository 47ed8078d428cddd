#include "driver/nat/port_map.h"

#include "driver/core/ftp_address.h"

namespace quorvane::driver {

Slot PortMap::FindPair(uint32_t local, uint32_t global, uint32_t remote, bool opens) {
    const Slot pair = pairs_by_local_.Find(HashOf(local, remote), [&](Slot candidate) {
        return pairs_[candidate].local == local && Connects(candidate, global, remote);
    });
    if (pair != kNoSlot && opens) pairs_[pair].opened = true;
    return UsePair(pair);
}

Slot PortMap::MakePair(uint32_t local, uint32_t global, uint32_t remote, bool opens) {
    if (pairs_.Full()) {
        const Slot idlest =
            Idlest(pairs_by_opening_, opens, [&](Slot pair) { return pairs_[pair].last_use == state_.seconds; });
        if (idlest == kNoSlot) return kNoSlot;
        ReleasePair(idlest);
    }
    const Slot pair = pairs_.Take();
    pairs_[pair] = {.local = local, .global = global, .remote = remote, .opened = opens};
    pairs_by_local_.MoveToFront(HashOf(local, remote), pair);
    ClaimPortlessTraffic(pair);
    return UsePair(pair);
}

Slot PortMap::FindOrMakePort(Slot pair, uint16_t local, uint16_t remote, bool opens) {
    const Slot found = ports_by_local_.Find(HashOf(pair, local, remote), [&](Slot port) {
        return ports_[port].pair == pair && ports_[port].local == local && ports_[port].remote == remote;
    });
    if (found == kNoSlot) return MakePort({.pair = pair, .local = local, .remote = remote, .opened = opens});
    if (opens) ports_[found].opened = true;
    return UsePort(found);
}

Slot PortMap::FindOrMakeFtpDataPort(uint16_t mapped_control_port, uint16_t local) {
    const Slot control = mapped_.Holder(mapped_control_port);
    const Port wanted{.pair = ports_[control].pair,
                      .local = local,
                      .remote = kFtpDataPort,
                      .control = ports_.HandleOf(control),
                      .opened = ports_[control].opened};
    const Slot found = ports_by_local_.Find(HashOf(wanted.pair, local, kFtpDataPort), [&](Slot port) {
        return ports_[port].control == wanted.control && ports_[port].local == local;
    });
    return found != kNoSlot ? UsePort(found) : MakePort(wanted);
}

void PortMap::ClaimPortlessTraffic(Slot pair, uint16_t protocol) {
    if (protocol == kProtocolIpsec) pairs_[pair].has_tunnel = true;
    pairs_by_global_.MoveToFront(HashOf(pairs_[pair].global, pairs_[pair].remote), pair);
}

// A host's own conversation first: an answer that another host gave the same place must not draw it off.
Slot PortMap::FindPortlessPair(uint32_t global, uint32_t remote, bool only_with_tunnel) {
    const auto fits = [&](Slot pair) {
        return Connects(pair, global, remote) && (pairs_[pair].has_tunnel || !only_with_tunnel);
    };
    Slot pair = pairs_by_global_.Find(HashOf(global, remote), [&](Slot p) { return pairs_[p].opened && fits(p); });
    if (pair == kNoSlot) pair = pairs_by_global_.Find(HashOf(global, remote), fits);
    return UsePair(pair);
}

bool PortMap::Talks(uint32_t global, uint32_t remote) const {
    return pairs_by_global_.Find(HashOf(global, remote), [&](Slot pair) {
        return pairs_[pair].opened && Connects(pair, global, remote);
    }) != kNoSlot;
}

Slot PortMap::FindPort(const Flow& received) {
    const Slot port = mapped_.Holder(received.destination_port);
    const bool expected = port != kNoSlot && ports_[port].remote == received.source_port &&
                          Connects(ports_[port].pair, received.destination, received.source);
    return expected ? UsePort(port) : kNoSlot;
}

Slot PortMap::FindPortOfDatagram(uint32_t global, uint32_t remote, uint16_t identification) {
    return UsePort(ports_by_datagram_.Find(HashOf(global, remote, identification), [&](Slot port) {
        return ports_[port].identification == identification && Connects(ports_[port].pair, global, remote);
    }));
}

void PortMap::RememberDatagram(Slot port, uint16_t identification) {
    const Pair& pair = pairs_[ports_[port].pair];
    ports_[port].identification = identification;
    ports_by_datagram_.MoveToFront(HashOf(pair.global, pair.remote, identification), port);
}

void PortMap::ReleasePairsUnusedSince(uint32_t threshold) {
    while (pairs_.Size() > 0 && pairs_[pairs_.Oldest()].last_use < threshold) ReleasePair(pairs_.Oldest());
}

// The idlest of those made for answers, and for a frame that opens, else the idlest of the local hosts' own; none
// that was used in this very second.
template <size_t Slots>
Slot PortMap::Idlest(const SlotLists<Slots, 2>& by_opening, bool opens, auto in_use) {
    for (const size_t list : {kAnswered, kOpened}) {
        const Slot oldest = by_opening.Back(list);
        if (oldest != kNoSlot && !in_use(oldest)) return oldest;
        if (!opens) break;
    }
    return kNoSlot;
}

Slot PortMap::MakePort(Port entry) {
    const auto in_use = [&](Slot port) { return ports_[port].last_use == state_.seconds; };
    const std::optional<uint16_t> mapped = ChooseMappedPort(entry.local, entry.opened);
    if (!mapped) return kNoSlot;
    if (ports_.Full()) {
        const Slot idlest = Idlest(ports_by_opening_, entry.opened, in_use);
        if (idlest == kNoSlot) return kNoSlot;
        ReleasePort(idlest);
    }
    entry.mapped = *mapped;
    const Slot port = ports_.Take();
    ports_[port] = entry;
    mapped_.SetHolder(entry.mapped, port);
    ports_by_pair_.MoveToFront(entry.pair, port);
    ports_by_local_.MoveToFront(HashOf(entry.pair, entry.local, entry.remote), port);
    return UsePort(port);
}

std::optional<uint16_t> PortMap::ChooseMappedPort(uint16_t local, bool opens) {
    if (mapped_.Holder(local) == kNoSlot) return local;
    if (settings_.port_substitution == 0) return std::nullopt;
    if (!mapped_.LowestFreeSubstitute()) {
        const Slot idlest =
            Idlest(substitutes_, opens, [&](Slot port) { return ports_[port].last_use == state_.seconds; });
        if (idlest != kNoSlot) ReleasePort(idlest);
    }
    return mapped_.LowestFreeSubstitute();
}

bool PortMap::Connects(Slot pair, uint32_t global, uint32_t remote) const {
    return pairs_[pair].global == global && pairs_[pair].remote == remote;
}

Slot PortMap::UsePair(Slot pair) {
    if (pair == kNoSlot) return pair;
    pairs_[pair].last_use = state_.seconds;
    pairs_.MakeNewest(pair);
    pairs_by_opening_.MoveToFront(pairs_[pair].opened ? kOpened : kAnswered, pair);
    return pair;
}

// A transfer keeps its idle control connection alive.
Slot PortMap::UsePort(Slot port) {
    if (port == kNoSlot) return port;
    for (const Slot used : {ports_.Resolve(ports_[port].control), port}) {
        if (used == kNoSlot) continue;
        const size_t list = ports_[used].opened ? kOpened : kAnswered;
        ports_[used].last_use = state_.seconds;
        ports_.MakeNewest(used);
        ports_by_opening_.MoveToFront(list, used);
        if (MappedPorts::IsSubstitute(ports_[used].mapped)) substitutes_.MoveToFront(list, used);
    }
    UsePair(ports_[port].pair);
    return port;
}

void PortMap::ReleasePair(Slot pair) {
    ports_by_pair_.ForEach(pair, [&](Slot port) { ReleasePort(port); });
    pairs_by_opening_.Remove(pair);
    pairs_by_local_.Remove(pair);
    pairs_by_global_.Remove(pair);
    pairs_.Free(pair);
}

void PortMap::ReleasePort(Slot port) {
    mapped_.SetHolder(ports_[port].mapped, kNoSlot);
    substitutes_.Remove(port);
    ports_by_opening_.Remove(port);
    ports_by_pair_.Remove(port);
    ports_by_local_.Remove(port);
    ports_by_datagram_.Remove(port);
    ports_.Free(port);
}

}  // namespace quorvane::driver
