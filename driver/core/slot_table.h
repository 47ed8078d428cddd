#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

// Fixed tables for the frame path: nothing here allocates, and every change takes constant time.
namespace quorvane::driver {

using Slot = uint16_t;
constexpr Slot kNoSlot = 0xFFFF;

// Doubly linked lists of the slots 0 to Slots - 1; a slot is in at most one. Any number picks a list, so with many
// lists this is a hash index.
template <size_t Slots, size_t Lists = Slots>
class SlotLists {
public:
    SlotLists() {
        for (size_t node = 0; node < links_.size(); ++node) links_[node] = {Slot(node), Slot(node)};
    }

    void MoveToFront(size_t list, Slot slot) {
        Remove(slot);
        const Slot head = Head(list);
        links_[slot] = {.previous = head, .next = links_[head].next};
        links_[links_[head].next].previous = slot;
        links_[head].next = slot;
    }

    // Harmless for a slot that is in no list.
    void Remove(Slot slot) {
        const Link link = links_[slot];
        links_[link.previous].next = link.next;
        links_[link.next].previous = link.previous;
        links_[slot] = {slot, slot};
    }

    Slot Front(size_t list) const { return Next(Head(list)); }
    Slot Back(size_t list) const { return Previous(Head(list)); }
    Slot Next(Slot slot) const { return UnlessHead(links_[slot].next); }
    Slot Previous(Slot slot) const { return UnlessHead(links_[slot].previous); }

    // The first from the front that is `wanted`.
    template <typename Predicate>
    Slot Find(size_t list, Predicate wanted) const {
        Slot slot = Front(list);
        while (slot != kNoSlot && !wanted(slot)) slot = Next(slot);
        return slot;
    }

    // From the front; `visit` may remove the slot it is given.
    template <typename Visitor>
    void ForEach(size_t list, Visitor visit) const {
        for (Slot slot = Front(list), next; slot != kNoSlot; slot = next) {
            next = Next(slot);
            visit(slot);
        }
    }

private:
    static_assert(Slots + Lists < kNoSlot);
    struct Link {
        Slot previous;
        Slot next;
    };

    // Each list is a ring through a head node of its own, numbered after the slots.
    static Slot Head(size_t list) { return static_cast<Slot>(Slots + list % Lists); }
    static Slot UnlessHead(Slot node) { return node < Slots ? node : kNoSlot; }

    std::array<Link, Slots + Lists> links_;
};

// Names an entry for as long as it lives, and never the one that takes its slot afterwards.
struct SlotHandle {
    Slot slot = kNoSlot;
    uint64_t serial = 0;  // higher for an entry taken later

    bool operator==(const SlotHandle&) const = default;
};

// A pool of entries, those in use ordered from newest to oldest.
template <typename Entry, size_t Slots>
class SlotTable {
public:
    SlotTable() {
        for (size_t slot = Slots; slot-- > 0;) order_.MoveToFront(kFree, static_cast<Slot>(slot));
    }

    size_t Size() const { return size_; }
    bool Full() const { return size_ == Slots; }
    Entry& operator[](Slot slot) { return entries_[slot]; }
    const Entry& operator[](Slot slot) const { return entries_[slot]; }

    // The entry still holds what its last user left in it.
    Slot Take() {
        assert(!Full());
        const Slot slot = order_.Front(kFree);
        MakeNewest(slot);
        serials_[slot] = ++last_serial_;
        ++size_;
        return slot;
    }

    void Free(Slot slot) {
        order_.MoveToFront(kFree, slot);
        serials_[slot] = 0;
        --size_;
    }

    void MakeNewest(Slot slot) { order_.MoveToFront(kInUse, slot); }
    Slot Oldest() const { return order_.Back(kInUse); }

    SlotHandle HandleOf(Slot slot) const { return slot != kNoSlot ? SlotHandle{slot, serials_[slot]} : SlotHandle{}; }
    Slot Resolve(SlotHandle handle) const { return HandleOf(handle.slot) == handle ? handle.slot : kNoSlot; }

    // In both, `visit` may free the slot it is given.
    template <typename Visitor>
    void FromNewest(Visitor visit) const {
        order_.ForEach(kInUse, visit);
    }

    template <typename Visitor>
    void FromOldest(Visitor visit) const {
        for (Slot slot = Oldest(), newer; slot != kNoSlot; slot = newer) {
            newer = order_.Previous(slot);
            visit(slot);
        }
    }

private:
    static constexpr size_t kInUse = 0, kFree = 1;

    std::array<Entry, Slots> entries_{};
    std::array<uint64_t, Slots> serials_{};
    SlotLists<Slots, 2> order_;
    size_t size_ = 0;
    uint64_t last_serial_ = 0;
};

}  // namespace quorvane::driver
