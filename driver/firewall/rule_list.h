#pragma once

#include <array>
#include <span>
#include <vector>

#include "driver/core/flow.h"
#include "driver/firewall/rule_entry.h"

namespace quorvane::driver {

enum class ListEnd { Head, Tail };

// The temporary or the strategy rules, in the order in which they are tried. The outcome of a walk is remembered for
// its flow, so that only the first frame of a conversation pays for a long list.
class RuleList {
public:
    RuleList() { entries_.reserve(kMaxFwRules); }

    // Callers may change an entry's counts, but not its rule.
    std::span<RuleEntry> Entries() { return entries_; }
    size_t Size() const { return entries_.size(); }
    bool HasEncryptRule() const { return has_encrypt_rule_; }

    void Add(const RuleEntry& entry, ListEnd end);
    bool Remove(uint16_t id);
    void Clear();

    // The most used first; equal ones keep their order. No rule moves past one that encrypts, whose traffic it might
    // then pass in the clear.
    void SortByHits();

    RuleMatch Search(const FrameInfo& info, TimeOfDay now);

    // The same, without the memo.
    RuleMatch Walk(const FrameInfo& info, TimeOfDay now);

private:
    // All that the outcome of a walk depends on: the frame's ports count only when it has them.
    struct Question {
        uint64_t edition = 0;
        Flow flow;
        uint16_t protocol = 0;
        bool ports_valid = false;
        TimeOfDay now;

        bool operator==(const Question&) const = default;
    };
    struct Memo {
        Question question;
        RuleMatch answer;
    };

    void NoteChange();

    std::vector<RuleEntry> entries_;
    uint64_t edition_ = 1;  // every change of the list makes a new one
    bool has_encrypt_rule_ = false;
    std::array<Memo, 4096> memos_{};
};

}  // namespace quorvane::driver
