#include "driver/nat/card_openings.h"

namespace quorvane::driver {

void CardOpenings::Note(const Flow& received) {
    Slot slot = index_.Find(HashOf(received), [&](Slot candidate) { return flows_[candidate] == received; });
    if (slot == kNoSlot) {
        if (flows_.Full()) {
            index_.Remove(flows_.Oldest());
            flows_.Free(flows_.Oldest());
        }
        slot = flows_.Take();
        flows_[slot] = received;
        index_.MoveToFront(HashOf(received), slot);
    }
    flows_.MakeNewest(slot);
}

bool CardOpenings::Answers(const Flow& sent) const {
    const Flow asked = sent.Reversed();
    return index_.Find(HashOf(asked), [&](Slot candidate) { return flows_[candidate] == asked; }) != kNoSlot;
}

}  // namespace quorvane::driver
