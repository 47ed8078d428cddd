#pragma once

#include <bitset>
#include <vector>

#include "driver/firewall/dynamic_list.h"
#include "driver/firewall/rule_list.h"

namespace quorvane::driver {

// The firewall's rules: three lists that share kMaxFwRules entries and one range of ids.
class RuleTable {
public:
    // Null when the table is full. Dynamic rules always go to the head. The pointer to any other rule lasts until
    // its list next changes.
    RuleEntry* FwNewRuleEntry(FwRuleRecord record, RuleListType list, ListEnd end);

    // Takes the dynamic rules that stem from it along.
    bool RemoveTemporaryRule(uint16_t id);

    // Visits the dynamic rules from first to last and removes those for which `doomed` is true.
    template <typename Predicate>
    void RemoveDynamicRules(Predicate doomed) {
        SettleMatchMarks();
        dynamic_.FromFirst([&](RuleEntry& entry) {
            if (doomed(entry)) FwUnlinkRule(entry);
        });
    }

    void RemoveDynamicRule(const RuleEntry& entry) {
        SettleMatchMarks();
        FwUnlinkRule(entry);
    }

    void Clear();
    void SortByHits();

    // The first match among the temporary, then the dynamic, then the strategy rules. `may_answer` as for Admits.
    RuleMatch Search(const FrameInfo& info, TimeOfDay now, bool may_answer);

    // Whether the temporary and strategy rules alone would pass the frame.
    bool LoadedRulesPass(const FrameInfo& info, TimeOfDay now);

    // The rule that decided a frame, which may be another than the first match, has a hit.
    void CountDecision(const RuleMatch& decision) {
        ++searches_;
        if (decision.entry != nullptr) {
            ++decision.entry->hits;
            decision.entry->matched_in = searches_;
        } else {
            last_vain_search_ = searches_;
        }
    }

    RuleList& Strategy() { return strategy_; }
    DynamicList& Dynamic() { return dynamic_; }
    size_t Count(RuleListType list) const;
    std::vector<FwRuleImage> Images(RuleListType list);

private:
    RuleList& Loaded(RuleListType list) { return list == RuleListType::Temporary ? temporary_ : strategy_; }
    void FwUnlinkRule(const RuleEntry& dynamic_entry);
    uint16_t NextId();
    void SettleMatchMarks();

    RuleList temporary_;
    DynamicList dynamic_;
    RuleList strategy_;
    std::bitset<0x10000> ids_in_use_;
    uint16_t last_id_ = 0;
    uint64_t searches_ = 0;
    uint64_t last_vain_search_ = 0;
};

}  // namespace quorvane::driver
