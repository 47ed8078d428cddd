#include "driver/firewall/rule_list.h"

#include <algorithm>

namespace quorvane::driver {

void RuleList::Add(const RuleEntry& entry, ListEnd end) {
    entries_.insert(end == ListEnd::Head ? entries_.begin() : entries_.end(), entry);
    NoteChange();
}

bool RuleList::Remove(uint16_t id) {
    const bool found = std::erase_if(entries_, [id](const RuleEntry& entry) { return entry.id == id; }) != 0;
    NoteChange();
    return found;
}

void RuleList::Clear() {
    entries_.clear();
    NoteChange();
}

void RuleList::SortByHits() {
    for (auto first = entries_.begin(); first != entries_.end();) {
        const auto barrier = std::ranges::find_if(first, entries_.end(), &RuleEntry::Encrypts);
        std::ranges::stable_sort(first, barrier, std::greater(), &RuleEntry::hits);
        first = std::ranges::find_if_not(barrier, entries_.end(), &RuleEntry::Encrypts);
    }
    NoteChange();
}

void RuleList::NoteChange() {
    ++edition_;
    has_encrypt_rule_ = std::ranges::any_of(entries_, &RuleEntry::Encrypts);
}

RuleMatch RuleList::Search(const FrameInfo& info, TimeOfDay now) {
    if (entries_.empty()) return {};
    const Question question{edition_, Flow::Of(info), info.protocol, info.PortsValid(), now};
    Memo& memo = memos_[HashOf(question.flow) % memos_.size()];
    if (memo.question != question) memo = {question, Walk(info, now)};
    return memo.answer;
}

RuleMatch RuleList::Walk(const FrameInfo& info, TimeOfDay now) {
    uint16_t reasons = 0;
    for (RuleEntry& entry : entries_) {
        const uint16_t reason = FirstMismatch(entry.record.rule, info, now);
        if (reason == 0) return {.entry = &entry};
        reasons |= reason;
    }
    return {.reasons = reasons};
}

}  // namespace quorvane::driver
