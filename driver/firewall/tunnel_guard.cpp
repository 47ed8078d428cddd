#include "driver/firewall/tunnel_guard.h"

#include <algorithm>

#include "driver/core/icmp_error.h"

namespace quorvane::driver {
namespace {

// What came in, for a frame that goes out.
FrameInfo Opposite(const Flow& flow, uint16_t protocol, bool ports_valid) {
    return {.source = flow.destination,
            .destination = flow.source,
            .source_port = flow.destination_port,
            .destination_port = flow.source_port,
            .protocol = protocol,
            .direction = Direction::Inbound,
            .flags = ports_valid ? kFramePortsValid : uint8_t{0}};
}

RuleEntry* IfEncrypting(const RuleMatch& match) {
    return match.entry != nullptr && match.entry->Encrypts() ? match.entry : nullptr;
}

// A plain rule above the encrypt rule is the administrator's exception, and so is a temporary one.
bool Outranks(RuleList& strategy, const RuleEntry& encrypting, const RuleEntry* plain) {
    if (plain == nullptr) return true;
    const std::span<const RuleEntry> entries = strategy.Entries();
    const auto below = entries.subspan(&encrypting - entries.data());
    return std::ranges::find(below, plain->IsDynamic() ? plain->parent_id : plain->id, &RuleEntry::id) != below.end();
}

RuleEntry* RuleOfQuotedDatagram(RuleTable& rules, const Frame& frame, TimeOfDay now) {
    const std::optional<IcmpError> error = IcmpError::In(frame);
    if (!error || !error->IsWhole()) return nullptr;
    const uint8_t protocol = Get(error->Quote(), ipv4::kProtocol);
    // The quoted datagram was one of the conversation's.
    return IfEncrypting(rules.Search(Opposite(error->ReversedFlow(), protocol, error->QuotesPorts()), now, true));
}

}  // namespace

RuleEntry* OverridingEncryptRule(RuleTable& rules, const Frame& frame, const RuleEntry* plain, TimeOfDay now) {
    RuleList& strategy = rules.Strategy();
    if (!strategy.HasEncryptRule()) return nullptr;
    const FrameInfo& info = frame.info;

    RuleEntry* own = IfEncrypting(strategy.Search(info, now));
    if (own != nullptr && Outranks(strategy, *own, plain)) return own;

    RuleEntry* answered =
        IfEncrypting(strategy.Search(Opposite(Flow::Of(info), info.protocol, info.PortsValid()), now));
    if (answered != nullptr && answered->record.rule.answer_rule != 0 && Outranks(strategy, *answered, plain)) {
        return answered;
    }
    return RuleOfQuotedDatagram(rules, frame, now);
}

}  // namespace quorvane::driver
