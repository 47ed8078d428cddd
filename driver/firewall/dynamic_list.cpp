#include "driver/firewall/dynamic_list.h"

#include <algorithm>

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

RuleEntry* DynamicList::Search(const FrameInfo& info, TimeOfDay now, bool may_answer) {
    constexpr uint16_t kAllPorts = RulePorts{}.low;
    const auto [source, destination, source_port, destination_port] = Flow::Of(info);
    const Flow keys[] = {{source, destination, source_port, destination_port},
                         {source, destination, source_port, kAllPorts},
                         {source, destination, kAllPorts, destination_port}};
    RuleEntry* newest = nullptr;
    for (const Flow& key : keys) {
        RuleEntry* found = Find(key, [&](const RuleEntry& entry) {
            return FirstMismatch(entry.record.rule, info, now) == 0 && Admits(entry, info, may_answer) &&
                   (!entry.after_use || WasUsed(entry, info.destination_port));
        });
        if (TieTo(found).serial > TieTo(newest).serial) newest = found;
    }
    return newest;
}

void DynamicList::NoteUse(RuleEntry& entry, uint16_t port) {
    if (WasUsed(entry, port)) return;
    entry.used_ports[entry.next_use] = port;
    entry.next_use = static_cast<uint8_t>((entry.next_use + 1) % entry.used_ports.size());
    entry.used_count = static_cast<uint8_t>(std::min<size_t>(entry.used_count + 1, entry.used_ports.size()));
}

bool DynamicList::WasUsed(const RuleEntry& entry, uint16_t port) {
    return std::find(entry.used_ports.begin(), entry.used_ports.begin() + entry.used_count, port) !=
           entry.used_ports.begin() + entry.used_count;
}

uint16_t DynamicList::Reasons(const FrameInfo& info, TimeOfDay now) const {
    uint16_t reasons = 0;
    entries_.FromNewest([&](Slot slot) { reasons |= FirstMismatch(entries_[slot].record.rule, info, now); });
    return reasons;
}

}  // namespace quorvane::driver
