#include "driver/nat/held_fragments.h"

namespace quorvane::driver {
namespace {

constexpr uint32_t kHoldSeconds = 5;

}  // namespace

// Else fragments that nobody sends a first for would shut out every other for their seconds. Anyone can send those,
// so they make way first, and only for each other.
bool HeldFragments::Hold(const Frame& frame, bool known) {
    DropOld(frame.info.time);
    if (held_.Full()) {
        Slot stranger = kNoSlot;
        held_.FromOldest([&](Slot slot) {
            if (stranger == kNoSlot && !held_[slot].known) stranger = slot;
        });
        const Slot gives_way = stranger != kNoSlot || !known ? stranger : held_.Oldest();
        if (gives_way == kNoSlot) return false;
        held_.Free(gives_way);
    }
    Held& held = held_[held_.Take()];
    held.info = frame.info;
    held.datagram = DatagramId::Of(frame);
    held.frame.assign(frame.Whole().begin(), frame.Whole().end());
    held.known = known;
    Report(NatEventType::FragmentHeld, frame.info);
    return true;
}

void HeldFragments::NatReindicate(const Frame& first_fragment) {
    DropOld(first_fragment.info.time);
    const DatagramId datagram = DatagramId::Of(first_fragment);
    held_.FromOldest([&](Slot slot) {
        const Held& held = held_[slot];
        if (held.datagram != datagram) return;
        backlog_.Add({held.info.direction, Facility::Nat, held.info.tag}, held.frame);
        Report(NatEventType::FragmentReleased, held.info);
        held_.Free(slot);
    });
}

void HeldFragments::DropOld(uint32_t now) {
    while (held_.Size() > 0 && now - held_[held_.Oldest()].info.time > kHoldSeconds) held_.Free(held_.Oldest());
}

void HeldFragments::Report(NatEventType type, const FrameInfo& info) {
    log_.Report(type, NatKind::SingleAddress, info, {info.source}, {info.destination});
}

}  // namespace quorvane::driver
