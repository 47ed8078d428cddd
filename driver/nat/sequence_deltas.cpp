#include "driver/nat/sequence_deltas.h"

namespace quorvane::driver {
namespace {

constexpr size_t kTheList = 0;

bool IsAfter(uint32_t number, uint32_t reference) {
    return static_cast<int32_t>(number - reference) > 0;
}

}  // namespace

uint32_t SequenceDeltas::ToPeer(const Flow& flow, uint32_t sequence, uint32_t now) {
    const Slot slot = Use(flow, now);
    if (slot == kNoSlot) return sequence;
    const Entry& entry = entries_[slot];
    return sequence + (IsAfter(sequence, entry.sequence) ? entry.after : entry.before);
}

uint32_t SequenceDeltas::ToLocal(const Flow& flow, uint32_t acknowledgement, uint32_t now) {
    const Slot slot = Use(flow, now);
    if (slot == kNoSlot) return acknowledgement;
    const Entry& entry = entries_[slot];
    return acknowledgement - (IsAfter(acknowledgement, entry.sequence + entry.before) ? entry.after : entry.before);
}

bool SequenceDeltas::HasRoomFor(const Flow& flow, uint32_t now, uint32_t idle_seconds) const {
    return !entries_.Full() || Find(flow) != kNoSlot || MayMakeWay(now, idle_seconds) != kNoSlot;
}

void SequenceDeltas::Record(const Flow& flow, uint32_t sequence, int growth, uint32_t now, uint32_t idle_seconds) {
    Slot slot = Find(flow);
    if (slot == kNoSlot) {
        if (entries_.Full()) {
            const Slot idlest = MayMakeWay(now, idle_seconds);
            if (idlest == kNoSlot) return;
            Drop(entries_[idlest].flow);
        }
        slot = entries_.Take();
        entries_[slot] = {.flow = flow, .sequence = sequence - 1};
        index_.MoveToFront(HashOf(flow), slot);
    } else if (!IsAfter(sequence, entries_[slot].sequence)) {
        return;
    }
    Entry& entry = entries_[slot];
    const uint32_t delta = entry.after;
    entry.sequence = sequence;
    entry.before = delta;
    entry.after = delta + growth;
    entry.last_use = now;
    entries_.MakeNewest(slot);
}

void SequenceDeltas::Finish(const Flow& flow, bool outgoing) {
    const Slot slot = Find(flow);
    if (slot == kNoSlot) return;
    Entry& entry = entries_[slot];
    const bool ended = entry.Ended();
    (outgoing ? entry.finished_out : entry.finished_in) = true;
    if (!ended && entry.Ended()) ended_.MoveToFront(kTheList, slot);
}

void SequenceDeltas::Drop(const Flow& flow) {
    const Slot slot = Find(flow);
    if (slot == kNoSlot) return;
    index_.Remove(slot);
    ended_.Remove(slot);
    entries_.Free(slot);
}

size_t SequenceDeltas::CountInUse() const {
    size_t count = 0;
    entries_.FromNewest([&](Slot slot) { count += !entries_[slot].Ended(); });
    return count;
}

Slot SequenceDeltas::Find(const Flow& flow) const {
    return index_.Find(HashOf(flow), [&](Slot slot) { return entries_[slot].flow == flow; });
}

Slot SequenceDeltas::Use(const Flow& flow, uint32_t now) {
    const Slot slot = Find(flow);
    if (slot == kNoSlot) return slot;
    entries_[slot].last_use = now;
    entries_.MakeNewest(slot);
    return slot;
}

// The first of those that have ended, else the longest unused if it has been idle for long enough.
Slot SequenceDeltas::MayMakeWay(uint32_t now, uint32_t idle_seconds) const {
    if (const Slot ended = ended_.Back(kTheList); ended != kNoSlot) return ended;
    const Slot idlest = entries_.Oldest();
    return now - entries_[idlest].last_use >= idle_seconds ? idlest : kNoSlot;
}

}  // namespace quorvane::driver
