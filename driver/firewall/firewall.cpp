#include "driver/firewall/firewall.h"

#include "driver/firewall/tunnel_guard.h"

namespace quorvane::driver {
namespace {

// The frame's own, an answer rule's, that of the rule that made room for it and the half-open tracker's.
constexpr size_t kMaxRecordsPerFrame = 4;

ByteView ReportedPayload(const Frame& frame) {
    const ByteView payload = frame.Payload();
    return payload.first(std::min(payload.size(), FwEventRecord::kPayloadSize));
}

FwEventRecord FwBuildEventRecord(const Frame& frame) {
    FwEventRecord record{.frame = frame.info};
    if (frame.HasHeaderOf(kProtocolIcmp)) {
        record.type = Get(frame.Transport(), icmp::kType);
        record.icmp_code = Get(frame.Transport(), icmp::kCode);
    }
    CopyBytes(ReportedPayload(frame), record.payload);
    return record;
}

StreamPlace PlaceInStream(const Frame& frame) {
    if (!frame.HasHeaderOf(kProtocolTcp)) return {};
    const ByteView data = frame.Payload();
    const bool opens = (frame.info.tcp_flags & kTcpSyn) != 0;
    const uint32_t start = Get(frame.Transport(), tcp::kSequence) + (opens ? 1 : 0);
    return {.start = start,
            .end = start + static_cast<uint32_t>(data.size()),
            .opens = opens,
            .ends_line = !data.empty() && data.back() == '\n',
            .bare_feed = data.size() < 2 || data[data.size() - 2] != '\r'};
}

bool MayBeAnAnswer(const Frame& frame) {
    if (AsksForConnection(frame.info)) return false;
    return !frame.HasHeaderOf(kProtocolIcmp) || icmp::AnswersEcho(Get(frame.Transport(), icmp::kType));
}

bool Passes(uint16_t action) {
    return (action & kActionPass) != 0;
}

}  // namespace

Firewall::Firewall(DriverState& state, Backlog& backlog, const Clock& clock)
    : state_(state), clock_(clock), half_open_(half_open_settings_, events_, backlog) {
    ReadTimeOfDay();
}

bool Firewall::HasRoomForFrame() const {
    return events_.Room() >= kMaxRecordsPerFrame;
}

Verdict Firewall::Examine(Frame& frame, FwCounters::Frames& counters) {
    // This machine may follow a source route on, to a host that the rules never see the frame reach: not even the
    // agent's ports let one in.
    const bool source_routed = frame.info.direction != Direction::Outbound && ipv4::HasSourceRoute(frame.Datagram());
    // No strategy locks the administrator out, but a forged source is no administrator: it goes on to be refused.
    if (frame.info.IsAgentTraffic() && !source_routed && ComesFromItsSide(frame.info)) return Verdict::Pass;
    if (mode_ == FilterMode::Suspended) return Verdict::Drop;
    // Another facility may have brought these hooks into the chains.
    if (!Includes(state_.installed, Facility::Firewall)) return Verdict::Pass;

    ++counters.examined;
    if (events_.Room() == 0 && params_.refuse_when_queue_full != 0) {
        ++counters.refused;
        return Verdict::Refuse;
    }
    FwEventRecord record = FwBuildEventRecord(frame);
    FwMatchRules(frame, record, source_routed);
    events_.QueueAppend(record);
    if (!Passes(record.action)) {
        ++counters.dropped;
        return Verdict::Drop;
    }
    ++counters.passed;
    half_open_.HalfOpenTrack(frame);
    return Verdict::Pass;
}

void Firewall::FwMatchRules(Frame& frame, FwEventRecord& record, bool source_routed) {
    if (source_routed || (params_.anti_spoofing != 0 && FwIsSpoofed(frame.info)) || !ComesFromItsSide(frame.info)) {
        record.action = kActionIgnore;
        record.reason = kReasonSpoofed;
        return;
    }
    const auto [entry, reasons] = DecidingRule(frame);
    if (entry == nullptr) {
        record.action = params_.default_action;
        record.reason = reasons;
        return;
    }
    if (const RuleEntry* tied = rules_.Dynamic().TiedTo(*entry)) record.rule_id = tied->id;
    record.action = ApplyEncryption(frame, entry->record);
    // First, so that the rules made for the frame do not take its place.
    dynamic_rules_.FwUseRule(*entry, record);
    if (Passes(record.action) && params_.answer_rules != 0 && IsNotClassBroadcast(frame.info.destination)) {
        dynamic_rules_.FwDynamicRuleWork(record, ReportedPayload(frame), PlaceInStream(frame), *entry);
    }
}

RuleMatch Firewall::DecidingRule(const Frame& frame) {
    RuleMatch match = rules_.Search(frame.info, time_of_day_, MayBeAnAnswer(frame));
    const uint16_t action = match.entry != nullptr ? match.entry->record.rule.action : params_.default_action;
    const bool leaves_in_the_clear =
        frame.info.direction == Direction::Outbound && Passes(action) && (action & kActionEncrypt) == 0;
    if (leaves_in_the_clear) {
        if (RuleEntry* encrypting = OverridingEncryptRule(rules_, frame, match.entry, time_of_day_)) {
            match = {.entry = encrypting};
        }
    }
    rules_.CountDecision(match);
    return match;
}

// An encrypt rule passes a frame only into a tunnel or out of one. Returns the action that is applied.
uint16_t Firewall::ApplyEncryption(Frame& frame, const FwRuleRecord& rule) const {
    const uint16_t action = rule.rule.action;
    if (frame.info.protocol == kProtocolIpsec) return action & ~kActionEncrypt;
    if ((action & kActionEncrypt) == 0 || !Passes(action)) return action;
    if (frame.info.direction == Direction::Deciphered) return action;
    if (frame.info.direction == Direction::Outbound && Includes(state_.installed, Facility::Vpn)) {
        frame.encryption = rule.encryption;
        return action;
    }
    return action & ~kActionPass;
}

// Traffic within one of these networks has no business on the filtered card.
bool Firewall::FwIsSpoofed(const FrameInfo& info) const {
    return std::ranges::any_of(spoofing_networks_, [&](const IpNetwork& network) {
        return network.Contains(info.source) && network.Contains(info.destination);
    });
}

// Out of a tunnel come the partner's networks, which lie beyond the card too: its rule may name any, but without an
// integrity check a source that the routes put inside can be written into a datagram on the way.
bool Firewall::ComesFromItsSide(const FrameInfo& info) {
    return info.direction == Direction::Outbound ||
           ingress_.MayComeFromCard(state_.host, info.source, info.destination);
}

// A dynamic rule that admits frames from the card leads to the address whose frame made it. While an inside card is
// down its network is routed out of the card, so a frame forged from it comes in, goes back out and makes such a
// rule; once the card is up the rule would lead in. It ends when the routes bring its address inside.
void Firewall::FollowRoutes(const HostAddresses& before) {
    if (!before.routes || !state_.host.routes) return;
    const auto brought_inside = [&](uint32_t address) {
        return IngressCheck::RoutedOutOfCard(*before.routes, address) &&
               !IngressCheck::RoutedOutOfCard(*state_.host.routes, address);
    };
    dynamic_rules_.Withdraw(
        [&](const RuleEntry& entry) { return !entry.outward && brought_inside(entry.record.rule.destination.low); });
}

void Firewall::FwTenSecondWork() {
    ReadTimeOfDay();
    dynamic_rules_.Age();
}

void Firewall::ReadTimeOfDay() {
    const std::tm local = LocalTime(clock_.Now());
    time_of_day_ = {RuleTime(local.tm_hour, local.tm_min), static_cast<uint8_t>(local.tm_wday)};
}

}  // namespace quorvane::driver
