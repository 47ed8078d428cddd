#include "driver/nat/sequence_deltas.h"

namespace quorvane::driver {
namespace {

bool IsAfter(uint32_t number, uint32_t reference) {
    return static_cast<int32_t>(number - reference) > 0;
}

}  // namespace

uint32_t SequenceDeltas::ToPeer(const Flow& flow, uint32_t sequence) const {
    const Slot slot = Find(flow);
    if (slot == kNoSlot) return sequence;
    const Entry& entry = entries_[slot];
    return sequence + (IsAfter(sequence, entry.sequence) ? entry.after : entry.before);
}

uint32_t SequenceDeltas::ToLocal(const Flow& flow, uint32_t acknowledgement) const {
    const Slot slot = Find(flow);
    if (slot == kNoSlot) return acknowledgement;
    const Entry& entry = entries_[slot];
    return acknowledgement - (IsAfter(acknowledgement, entry.sequence + entry.before) ? entry.after : entry.before);
}

void SequenceDeltas::Record(const Flow& flow, uint32_t sequence, int growth) {
    Slot slot = Find(flow);
    if (slot == kNoSlot) {
        slot = Allocate(flow);
    } else if (!IsAfter(sequence, entries_[slot].sequence)) {
        return;
    }
    const uint32_t delta = entries_[slot].after;
    entries_[slot] = {.flow = flow, .sequence = sequence, .before = delta, .after = delta + growth, .in_use = true};
    entries_.MakeNewest(slot);
}

void SequenceDeltas::MarkClosing(const Flow& flow) {
    if (const Slot slot = Find(flow); slot != kNoSlot) entries_[slot].in_use = false;
}

void SequenceDeltas::Drop(const Flow& flow) {
    const Slot slot = Find(flow);
    if (slot == kNoSlot) return;
    index_.Remove(slot);
    entries_.Free(slot);
}

size_t SequenceDeltas::CountInUse() const {
    size_t count = 0;
    entries_.FromNewest([&](Slot slot) { count += entries_[slot].in_use; });
    return count;
}

Slot SequenceDeltas::Find(const Flow& flow) const {
    return index_.Find(HashOf(flow), [&](Slot slot) { return entries_[slot].flow == flow; });
}

Slot SequenceDeltas::Allocate(const Flow& flow) {
    if (entries_.Full()) {
        Slot victim = entries_.Oldest();
        entries_.FromNewest([&](Slot slot) {
            if (!entries_[slot].in_use) victim = slot;
        });
        Drop(entries_[victim].flow);
    }
    const Slot slot = entries_.Take();
    entries_[slot] = {};
    index_.MoveToFront(HashOf(flow), slot);
    return slot;
}

}  // namespace quorvane::driver
