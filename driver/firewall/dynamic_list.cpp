#include "driver/firewall/dynamic_list.h"

namespace quorvane::driver {

RuleEntry& DynamicList::Add(const RuleEntry& entry) {
    const Slot slot = entries_.Take();
    index_.MoveToFront(HashOf(KeyOf(entry.record.rule)), slot);
    return entries_[slot] = entry;
}

void DynamicList::Remove(const RuleEntry& entry) {
    index_.Remove(SlotOf(&entry));
    entries_.Free(SlotOf(&entry));
}

RuleEntry* DynamicList::Search(const FrameInfo& info, TimeOfDay now) {
    constexpr uint16_t kAllPorts = RulePorts{}.low;
    const auto [source, destination, source_port, destination_port] = Flow::Of(info);
    const Flow keys[] = {{source, destination, source_port, destination_port},
                         {source, destination, source_port, kAllPorts},
                         {source, destination, kAllPorts, destination_port}};
    RuleEntry* newest = nullptr;
    for (const Flow& key : keys) {
        RuleEntry* found = Find(key, [&](const RuleEntry& entry) {
            return FirstMismatch(entry.record.rule, info, now) == 0 && Admits(entry, info) &&
                   (!entry.after_use || WasUsed(entry, Flow::Of(info)));
        });
        if (TieTo(found).serial > TieTo(newest).serial) newest = found;
    }
    return newest;
}

void DynamicList::NoteUse(const RuleEntry& entry, const Flow& answers) {
    Slot slot = FindUse(entry, answers);
    if (slot == kNoSlot) {
        if (uses_.Full()) {
            use_index_.Remove(uses_.Oldest());
            uses_.Free(uses_.Oldest());
        }
        slot = uses_.Take();
        uses_[slot] = {answers, TieTo(&entry)};
    }
    uses_.MakeNewest(slot);
    use_index_.MoveToFront(HashOf(answers), slot);
}

bool DynamicList::WasUsed(const RuleEntry& entry, const Flow& answers) const {
    return FindUse(entry, answers) != kNoSlot;
}

Slot DynamicList::FindUse(const RuleEntry& entry, const Flow& answers) const {
    const SlotHandle rule = TieTo(&entry);
    return use_index_.Find(HashOf(answers),
                           [&](Slot slot) { return uses_[slot].answers == answers && uses_[slot].rule == rule; });
}

uint16_t DynamicList::Reasons(const FrameInfo& info, TimeOfDay now) const {
    uint16_t reasons = 0;
    entries_.FromNewest([&](Slot slot) { reasons |= FirstMismatch(entries_[slot].record.rule, info, now); });
    return reasons;
}

}  // namespace quorvane::driver
