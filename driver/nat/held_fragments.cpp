#include "driver/nat/held_fragments.h"

namespace quorvane::driver {
namespace {

constexpr uint32_t kHoldSeconds = 5;

}  // namespace

void HeldFragments::Hold(const Frame& frame) {
    DropOld(frame.info.time);
    // Else fragments that nobody sends a first for would shut out every other for their seconds.
    if (held_.Full()) held_.Free(held_.Oldest());
    Held& held = held_[held_.Take()];
    held.info = frame.info;
    held.datagram = DatagramId::Of(frame);
    held.frame.assign(frame.Whole().begin(), frame.Whole().end());
    Report(NatEventType::FragmentHeld, frame.info);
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
