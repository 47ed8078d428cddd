#pragma once

#include "driver/core/flow.h"
#include "driver/firewall/rule_entry.h"

namespace quorvane::driver {

// The rules that the driver makes itself, newest first. Each names two hosts and, at either end, one port or all of
// them, so they are found by key: their addresses and their lowest ports.
class DynamicList {
public:
    static Flow KeyOf(const AgentRule& rule) {
        return {rule.source.low, rule.destination.low, rule.source_ports.low, rule.destination_ports.low};
    }

    size_t Size() const { return entries_.Size(); }
    RuleEntry& Add(const RuleEntry& entry);
    void Remove(const RuleEntry& entry);

    // The newest rule with this key that is `wanted`.
    template <typename Predicate>
    RuleEntry* Find(const Flow& key, Predicate wanted) {
        return At(index_.Find(HashOf(key), [&](Slot slot) {
            return KeyOf(entries_[slot].record.rule) == key && wanted(entries_[slot]);
        }));
    }

    // `may_answer` as for Admits.
    RuleEntry* Search(const FrameInfo& info, TimeOfDay now, bool may_answer);

    // Of a rule that admits frames only after use: `port` is the client's, which the use opens to it.
    static void NoteUse(RuleEntry& entry, uint16_t port);
    static bool WasUsed(const RuleEntry& entry, uint16_t port);

    // For a frame that no rule matches.
    uint16_t Reasons(const FrameInfo& info, TimeOfDay now) const;

    // A tie ends by itself when the rule that it leads to is removed. Null and the empty tie stand for each other.
    SlotHandle TieTo(const RuleEntry* entry) const { return entries_.HandleOf(SlotOf(entry)); }
    RuleEntry* TiedTo(const RuleEntry& entry) { return At(entries_.Resolve(entry.tie)); }

    // In both, `visit` may remove the rule it is given.
    template <typename Visitor>
    void FromFirst(Visitor visit) {
        entries_.FromNewest([&](Slot slot) { visit(entries_[slot]); });
    }

    template <typename Visitor>
    void FromLast(Visitor visit) {
        entries_.FromOldest([&](Slot slot) { visit(entries_[slot]); });
    }

private:
    RuleEntry* At(Slot slot) { return slot != kNoSlot ? &entries_[slot] : nullptr; }
    Slot SlotOf(const RuleEntry* entry) const { return entry != nullptr ? Slot(entry - &entries_[0]) : kNoSlot; }

    SlotTable<RuleEntry, kMaxFwRules> entries_;
    SlotLists<kMaxFwRules, 4096> index_;
};

}  // namespace quorvane::driver
