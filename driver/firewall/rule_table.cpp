#include "driver/firewall/rule_table.h"

#include <algorithm>

namespace quorvane::driver {
namespace {

template <typename Range>
void Normalise(Range& range) {
    range.high = std::max(range.low, range.high);
}

FwRuleImage ImageOf(const RuleEntry& entry) {
    return {entry.record, entry.hits, entry.matched_in != 0, entry.idle_ticks, entry.id};
}

}  // namespace

RuleEntry* RuleTable::FwNewRuleEntry(FwRuleRecord record, RuleListType list, ListEnd end) {
    if (temporary_.Size() + dynamic_.Size() + strategy_.Size() == kMaxFwRules) return nullptr;
    AgentRule& rule = record.rule;
    rule.list_type = list;
    Normalise(rule.source);
    Normalise(rule.destination);
    Normalise(rule.source_ports);
    Normalise(rule.destination_ports);

    const RuleEntry entry{.record = record, .id = NextId()};
    if (list == RuleListType::Dynamic) return &dynamic_.Add(entry);
    Loaded(list).Add(entry, end);
    const std::span<RuleEntry> entries = Loaded(list).Entries();
    return end == ListEnd::Head ? &entries.front() : &entries.back();
}

bool RuleTable::RemoveTemporaryRule(uint16_t id) {
    SettleMatchMarks();
    if (!temporary_.Remove(id)) return false;
    ids_in_use_[id] = false;
    RemoveDynamicRules([id](const RuleEntry& entry) { return entry.parent_id == id; });
    return true;
}

void RuleTable::FwUnlinkRule(const RuleEntry& dynamic_entry) {
    ids_in_use_[dynamic_entry.id] = false;
    dynamic_.Remove(dynamic_entry);
}

void RuleTable::Clear() {
    temporary_.Clear();
    strategy_.Clear();
    RemoveDynamicRules([](const RuleEntry&) { return true; });
    ids_in_use_.reset();
    last_id_ = 0;
}

void RuleTable::SortByHits() {
    SettleMatchMarks();
    temporary_.SortByHits();
    strategy_.SortByHits();
}

RuleMatch RuleTable::Search(const FrameInfo& info, TimeOfDay now, bool may_answer) {
    const RuleMatch temporary = temporary_.Search(info, now);
    if (temporary.entry != nullptr) return temporary;
    if (RuleEntry* dynamic = dynamic_.Search(info, now, may_answer)) return {.entry = dynamic};
    const RuleMatch strategy = strategy_.Search(info, now);
    if (strategy.entry != nullptr) return strategy;
    return {.reasons = static_cast<uint16_t>(temporary.reasons | dynamic_.Reasons(info, now) | strategy.reasons)};
}

bool RuleTable::LoadedRulesPass(const FrameInfo& info, TimeOfDay now) {
    RuleMatch match = temporary_.Search(info, now);
    if (match.entry == nullptr) match = strategy_.Search(info, now);
    return match.entry != nullptr && (match.entry->record.rule.action & kActionPass) != 0;
}

size_t RuleTable::Count(RuleListType list) const {
    if (list == RuleListType::Dynamic) return dynamic_.Size();
    return (list == RuleListType::Temporary ? temporary_ : strategy_).Size();
}

std::vector<FwRuleImage> RuleTable::Images(RuleListType list) {
    SettleMatchMarks();
    std::vector<FwRuleImage> images;
    const auto add = [&](const RuleEntry& entry) { images.push_back(ImageOf(entry)); };
    if (list == RuleListType::Dynamic) {
        dynamic_.FromFirst(add);
    } else {
        std::ranges::for_each(Loaded(list).Entries(), add);
    }
    return images;
}

uint16_t RuleTable::NextId() {
    do {
        ++last_id_;
    } while (last_id_ == 0 || ids_in_use_[last_id_]);
    ids_in_use_[last_id_] = true;
    return last_id_;
}

// A rule "matched last time" unless a later search has gone past it. Searches skip the rules that they go past, so
// those marks are wiped here, before anyone reads them and before the order that they depend on changes.
void RuleTable::SettleMatchMarks() {
    uint64_t last_gone_past = last_vain_search_;
    const auto settle = [&](RuleEntry& entry) {
        if (entry.matched_in < last_gone_past) entry.matched_in = 0;
        last_gone_past = std::max(last_gone_past, entry.matched_in);
    };
    std::for_each(strategy_.Entries().rbegin(), strategy_.Entries().rend(), settle);
    dynamic_.FromLast(settle);
    std::for_each(temporary_.Entries().rbegin(), temporary_.Entries().rend(), settle);
}

}  // namespace quorvane::driver
