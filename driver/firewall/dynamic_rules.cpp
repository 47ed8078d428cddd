#include "driver/firewall/dynamic_rules.h"

#include <utility>

#include "driver/core/ftp_address.h"
#include "driver/core/headers.h"

namespace quorvane::driver {
namespace {

constexpr uint16_t kSecondsPerTick = 10;

namespace portmapper {
constexpr uint16_t kPort = 111;
constexpr size_t kReplySize = 28;
constexpr Field<uint32_t> kMessageType{4}, kReplyStatus{8}, kAcceptStatus{20}, kServicePort{24};
constexpr uint32_t kReply = 1, kSuccess = 0;
constexpr uint32_t kHighestPort = 0xFFFF;
}  // namespace portmapper

// A port is a number from 1 to 65535: cut to its low 16 bits, a larger one would name another port, or port 0, which
// is none.
std::optional<uint16_t> ParsePortmapperReply(const FrameInfo& info, ByteView payload) {
    using namespace portmapper;
    const bool granted = info.protocol == kProtocolUdp && info.source_port == kPort && payload.size() >= kReplySize &&
                         Get(payload, kMessageType) == kReply && Get(payload, kReplyStatus) == kSuccess &&
                         Get(payload, kAcceptStatus) == kSuccess && Get(payload, kServicePort) != 0 &&
                         Get(payload, kServicePort) <= kHighestPort;
    return granted ? std::optional(static_cast<uint16_t>(Get(payload, kServicePort))) : std::nullopt;
}

void Reverse(AgentRule& rule) {
    std::swap(rule.source, rule.destination);
    std::swap(rule.source_ports, rule.destination_ports);
}

FwRuleRecord AnswerCopy(FwRuleRecord record, const FrameInfo& info) {
    AgentRule& rule = record.rule;
    rule.source = RuleAddresses::Host(info.destination);
    rule.destination = RuleAddresses::Host(info.source);
    rule.protocol = info.protocol;
    rule.source_ports = RulePorts::Only(info.destination_port);
    rule.destination_ports = RulePorts::Only(info.source_port);
    rule.action = kActionPass | (rule.action & kActionEncrypt);
    rule.answer_rule = 0;
    return record;
}

// A segment begins a line where its side's stream begins, where a segment that ended a line ended, or where one that
// began a line began, as its retransmission does. A segment's own SYN shows where its stream begins. A server's reply
// ends in a carriage return and a line feed: a bare line feed may be one that it repeats of its client's words.
bool BeginsLine(LineStart& line, StreamPlace place, bool reply) {
    if (reply && place.bare_feed) place.ends_line = false;
    if (place.opens) line = {.known = true, .taken = place.start, .next = place.start};
    const bool begins = line.known && (place.start == line.next || place.start == line.taken);
    if (begins) line.taken = place.start;
    // Only forward: a late copy of an earlier segment does not take the place of the latest line's end.
    if (line.known && place.ends_line && static_cast<int32_t>(place.end - line.next) > 0) line.next = place.end;
    return begins;
}

bool ExpectsAnswer(const FwEventRecord& record) {
    return record.frame.protocol != kProtocolIcmp || record.type == icmp::kEchoRequest;
}

// The outside may forge frames from the card, and may make the inside send frames on the conversations that it
// opens: a SYN|ACK, a retransmission, a reply. The rules made for either kind a flood may take.
bool Exposed(const RuleEntry& entry) {
    return entry.made_from_card || !entry.made_by_opening;
}

}  // namespace

void DynamicRules::FwDynamicRuleWork(const FwEventRecord& record, ByteView payload, StreamPlace place,
                                     RuleEntry& matched) {
    // A rule that names protocol 0 admits every protocol.
    if (record.frame.protocol == kProtocolAny) return;
    const Origin origin{AnswerCopy(matched.record, record.frame), matched.IsDynamic() ? matched.parent_id : matched.id};
    const RuleEntry* control = nullptr;
    if (matched.IsDynamic()) {
        control = &matched;
    } else if (matched.record.rule.answer_rule != 0 && ExpectsAnswer(record)) {
        control = FwAnswerRule(origin, record);
    }
    if (params_.ftp_rules != 0) FwFtpRules(origin, record.frame, payload, place, control);
    if (params_.rpc_rules != 0) FwRpcRules(origin, record.frame, payload, matched.record.rule.action);
}

RuleEntry* DynamicRules::FwAnswerRule(const Origin& origin, const FwEventRecord& record) {
    const AgentRule& wanted = origin.copy.rule;
    // An answer goes the other way, and asks for nothing.
    const bool outward = !IsOutward(record.frame);
    RuleEntry* entry = table_.Dynamic().Find(DynamicList::KeyOf(wanted), [&](const RuleEntry& candidate) {
        const AgentRule& rule = candidate.record.rule;
        return rule.protocol == wanted.protocol && rule.start_time == wanted.start_time &&
               rule.end_time == wanted.end_time && rule.days == wanted.days && candidate.outward == outward &&
               candidate.answers_only;
    });
    if (entry != nullptr) {
        FwRefreshTimer(*entry);
        return entry;
    }

    entry = FwAddDynamicRule(origin.copy, origin.parent_id, {outward, true});
    if (entry == nullptr) return nullptr;
    // A temporary rule is tried before the dynamic ones, so the frame may itself be an answer.
    entry->solicited = !IsSolicited(record.frame);
    // The last record is the frame's own.
    if (events_.Room() > 1) {
        FwEventRecord made = record;
        made.frame.total_length = 0;
        made.type = kDynamicRuleMade;
        made.rule_id = entry->id;
        events_.QueueAppend(made);
    }
    return entry;
}

// Anyone can send from port 21 or 111 to a port that is open, so a reply counts only if it was asked for.
bool DynamicRules::IsSolicited(const FrameInfo& info) {
    return table_.Dynamic().Find(Flow::Of(info), [&](const RuleEntry& entry) {
        return entry.solicited && entry.record.rule.protocol == info.protocol && entry.outward == IsOutward(info);
    }) != nullptr;
}

void DynamicRules::FwFtpRules(const Origin& origin, const FrameInfo& info, ByteView payload, StreamPlace place,
                              const RuleEntry* control) {
    if (info.protocol != kProtocolTcp) return;
    // A client's commands go to port 21, its server's replies come from there.
    const bool from_client = info.destination_port == kFtpControlPort;
    if (!from_client && info.source_port != kFtpControlPort) return;
    // Only on a session that the client opened: a server that echoes what it is sent can put the same words on any
    // connection, also one to or from port 21. And only at the start of a line, which the sender began.
    const Flow server_answers = from_client ? Flow::Of(info).Reversed() : Flow::Of(info);
    RuleEntry* session = ClientOpened(server_answers, from_client ? !IsOutward(info) : IsOutward(info));
    if (session == nullptr || !BeginsLine(session->lines[from_client ? 0 : 1], place, !from_client)) return;
    const std::optional<FtpAddress> ftp = ParseFtpAddress(info, payload);
    // Nobody may open a way to a third host, nor to port 0, which is none.
    if (!ftp || ftp->announced.address != info.source || ftp->announced.port == 0) return;
    const bool passive = ftp->kind == FtpAddress::Kind::PassiveReply;
    // The host that announces the port only answers there: after a "227" the client connects to the server, after
    // a "PORT" the server to the client.
    OpenServicePort(origin, kProtocolTcp, ftp->announced, info.destination,
                    passive ? RulePorts{} : RulePorts::Only(kFtpDataPort), {IsOutward(info), true}, control);
}

// The rule for the server's answers shows it: the client's SYN to port 21 made it.
RuleEntry* DynamicRules::ClientOpened(const Flow& server_answers, bool outward) {
    return table_.Dynamic().Find(server_answers, [&](const RuleEntry& entry) {
        const AgentRule& rule = entry.record.rule;
        return entry.made_by_opening && entry.answers_only && entry.outward == outward &&
               rule.protocol == kProtocolTcp && rule.source_ports == RulePorts::Only(server_answers.source_port) &&
               rule.destination_ports == RulePorts::Only(server_answers.destination_port);
    });
}

void DynamicRules::FwRpcRules(Origin origin, const FrameInfo& info, ByteView payload, uint16_t action) {
    const std::optional<uint16_t> port = ParsePortmapperReply(info, payload);
    if (!port || !IsSolicited(info)) return;
    origin.copy.rule.action = action;
    for (const uint16_t protocol : {kProtocolUdp, kProtocolTcp}) {
        if (!OpenServicePort(origin, protocol, {info.source, *port}, info.destination, RulePorts{},
                             {IsOutward(info), true}, nullptr)) {
            return;
        }
    }
}

// Makes or refreshes the rule from the service to the client, then the one back. The service's traffic goes the
// way of the frame that announced it.
bool DynamicRules::OpenServicePort(const Origin& origin, uint16_t protocol, Endpoint service, uint32_t client,
                                   RulePorts client_ports, Way from_service, const RuleEntry* control) {
    DynamicList& list = table_.Dynamic();
    FwRuleRecord record = origin.copy;
    AgentRule& wanted = record.rule;
    wanted.protocol = protocol;
    wanted.source = RuleAddresses::Host(service.address);
    wanted.source_ports = RulePorts::Only(service.port);
    wanted.destination = RuleAddresses::Host(client);
    wanted.destination_ports = client_ports;

    const auto open = [&](Way way, bool after_use) {
        RuleEntry* entry = list.Find(DynamicList::KeyOf(wanted), [&](const RuleEntry& candidate) {
            const AgentRule& rule = candidate.record.rule;
            return rule.protocol == protocol && rule.source_ports == wanted.source_ports &&
                   rule.destination_ports == wanted.destination_ports && list.TiedTo(candidate) == control &&
                   Way{candidate.outward, candidate.answers_only} == way;
        });
        if (entry == nullptr) entry = FwAddDynamicRule(record, origin.parent_id, way);
        if (entry == nullptr) return false;
        entry->tie = list.TieTo(control);
        entry->after_use = after_use;
        FwRefreshTimer(*entry);
        return true;
    };
    // For TCP no request is an answer; a datagram is answered only where the client sent from.
    if (!open(from_service, protocol == kProtocolUdp)) return false;
    Reverse(wanted);
    return open({!from_service.outward, false}, false);
}

// A client's datagram to a service that a portmapper named opens the service's answers to the port it came from.
void DynamicRules::NoteServiceUse(const RuleEntry& entry, const FrameInfo& frame) {
    if (frame.protocol != kProtocolUdp || entry.answers_only || !frame.PortsValid()) return;
    DynamicList& list = table_.Dynamic();
    const Flow answers = Flow::Of(frame).Reversed();
    RuleEntry* service = list.Find({answers.source, answers.destination, answers.source_port, RulePorts{}.low},
                                   [&](const RuleEntry& candidate) {
                                       return candidate.after_use && candidate.outward != IsOutward(frame) &&
                                              candidate.record.rule.protocol == kProtocolUdp;
                                   });
    if (service != nullptr) DynamicList::NoteUse(*service, answers.destination_port);
}

RuleEntry* DynamicRules::FwAddDynamicRule(const FwRuleRecord& record, uint16_t parent_id, Way way) {
    const Claim claim{.exposed = frame_from_card_ || !frame_opens_, .by_frame = true};
    RuleEntry* entry = table_.FwNewRuleEntry(record, RuleListType::Dynamic, ListEnd::Head);
    if (entry == nullptr && MakeRoom(claim)) {
        entry = table_.FwNewRuleEntry(record, RuleListType::Dynamic, ListEnd::Head);
    }
    if (entry == nullptr) {
        ++counters_.dynamic_rules_not_made;
        return nullptr;
    }
    entry->parent_id = parent_id;
    entry->outward = way.outward;
    entry->answers_only = way.answers_only;
    entry->made_from_card = frame_from_card_;
    entry->made_by_opening = frame_opens_;
    FwRefreshTimer(*entry);
    return entry;
}

bool DynamicRules::OpensConversation(const FwEventRecord& record, const RuleEntry& deciding) {
    const FrameInfo& frame = record.frame;
    switch (frame.protocol) {
        case kProtocolTcp: return AsksForConnection(frame);
        case kProtocolIcmp: return icmp::IsRequest(record.type);
        default: break;
    }
    if (deciding.IsDynamic()) return false;
    // A datagram that a loaded rule lets in from the card may draw its answer from another port of the host it went
    // to, as a file server's does. Those that answer the inside's own are not counted: its next datagram to the same
    // port, as a new question to a name server, opens a conversation of its own.
    const bool outbound = frame.direction == Direction::Outbound;
    const Heard heard = outbound ? Heard{frame.destination, frame.source, frame.destination_port}
                                 : Heard{frame.source, frame.destination, frame.source_port};
    Heard& last = heard_[HashOf(heard.sender, heard.addressee, heard.sender_port) % heard_.size()];
    if (!outbound) {
        if ((record.action & kActionPass) != 0) last = heard;
        return true;
    }
    if (last == heard) return false;
    // A datagram that the inside sends may answer an outsider's whose answer rule a flood has pushed out. Where the
    // loaded rules let such a datagram in, its answers need no dynamic rule; elsewhere the inside spoke first.
    FrameInfo asked = frame;
    std::swap(asked.source, asked.destination);
    std::swap(asked.source_port, asked.destination_port);
    asked.direction = Direction::Inbound;
    return !table_.LoadedRulesPass(asked, now_);
}

// A full table would otherwise be anyone's to fill: answers to forged sources would keep out those to the inside's
// own connections. The dynamic rule idle longest makes way, as it would soonest expire. Exposed rules only take each
// other's room, and go first: a flood cannot push out the rules of a conversation that the inside opened and left
// idle for a moment.
bool DynamicRules::MakeRoom(Claim claim) {
    const auto rank = [](const RuleEntry& entry) { return std::pair(!Exposed(entry), entry.last_use); };
    const RuleEntry* idlest = nullptr;
    table_.Dynamic().FromLast([&](const RuleEntry& entry) {
        const bool in_use = claim.by_frame && entry.last_use == frames_;
        if (in_use || (claim.exposed && !Exposed(entry))) return;
        if (idlest == nullptr || rank(entry) < rank(*idlest)) idlest = &entry;
    });
    if (idlest == nullptr) return false;
    // A frame keeps room for its answer rule's record and its own.
    if (events_.Room() > (claim.by_frame ? 2 : 0)) FwExpireRule(*idlest);
    table_.RemoveDynamicRule(*idlest);
    return true;
}

void DynamicRules::FwRefreshTimer(RuleEntry& entry) {
    if (!entry.IsDynamic()) return;
    entry.idle_ticks = params_.idle_seconds / kSecondsPerTick + 1;
    entry.last_use = frames_;
    if (RuleEntry* tied = table_.Dynamic().TiedTo(entry)) {
        tied->idle_ticks = entry.idle_ticks;
        tied->last_use = entry.last_use;
    }
}

void DynamicRules::Age() {
    table_.RemoveDynamicRules([&](RuleEntry& entry) {
        if (entry.idle_ticks == 0) {
            FwExpireRule(entry);
            return true;
        }
        --entry.idle_ticks;
        return false;
    });
}

void DynamicRules::FwExpireRule(const RuleEntry& entry) {
    const AgentRule& rule = entry.record.rule;
    events_.QueueAppend({.frame = {.source = rule.source.low,
                                   .destination = rule.destination.low,
                                   .source_port = rule.source_ports.low,
                                   .destination_port = rule.destination_ports.low,
                                   .protocol = rule.protocol,
                                   .direction = Direction::Outbound},
                         .type = kDynamicRuleExpired,
                         .action = rule.action});
}

}  // namespace quorvane::driver
