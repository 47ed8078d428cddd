#include "driver/nat/nat.h"

namespace quorvane::driver {

void Nat::NatAgeing() {
    if (settings_.ageing == 0) return;
    const uint32_t threshold = state_.SecondsSince(settings_.idle_minutes * 60U);
    port_map_.ReleasePairsUnusedSince(threshold);
    held_.DropOld(state_.seconds);
    networks_.ExpireLeasesUnusedSince(threshold);
}

Verdict Nat::Count(Verdict verdict, NatCounters::Frames& counters) {
    ++counters.examined;
    switch (verdict) {
        case Verdict::Translated: ++counters.translated; [[fallthrough]];
        case Verdict::Pass: ++counters.passed; break;
        case Verdict::Drop: ++counters.dropped; break;
        case Verdict::Refuse: ++counters.failed; break;
        case Verdict::TakenOver: break;
    }
    return verdict;
}

// Passing untranslated is for frames that no assignment covers. A host that has one must not leave under its local
// address because a table is full.
Verdict Nat::Untranslated(const FrameInfo& info, const Assignment& failed) const {
    if (info.IsAgentTraffic()) return Verdict::Pass;
    if (failed.exhausted) return Verdict::Refuse;
    return settings_.pass_untranslated != 0 ? Verdict::Pass : Verdict::Drop;
}

// 0 while a dial-up link has no address: the range then covers nothing.
uint32_t Nat::GlobalOf(const NatSingleRange& range) const {
    const bool dial_up = range.global == kAnyAddress && Includes(state_.installed, Facility::DialUp);
    return dial_up ? dialup_address_ : range.global;
}

std::optional<uint32_t> Nat::SingleAddressOf(uint32_t local) const {
    const auto range = std::ranges::find_if(single_ranges_, [&](const NatSingleRange& candidate) {
        return candidate.first_local <= local && local <= candidate.last_local;
    });
    if (range == single_ranges_.end() || GlobalOf(*range) == kAnyAddress) return std::nullopt;
    return GlobalOf(*range);
}

bool Nat::IsSingleAddress(uint32_t global) const {
    return global != kAnyAddress &&
           std::ranges::any_of(single_ranges_, [&](const NatSingleRange& range) { return GlobalOf(range) == global; });
}

}  // namespace quorvane::driver
