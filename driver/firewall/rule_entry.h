#pragma once

#include <array>
#include <cstdint>

#include "driver/core/slot_table.h"
#include "protocol/fw_event.h"
#include "protocol/fw_rule.h"
#include "protocol/ip.h"

namespace quorvane::driver {

// Local time, as rules state it.
struct TimeOfDay {
    uint16_t time = 0;    // as RuleTime
    uint8_t weekday = 0;  // 0 is Sunday

    bool operator==(const TimeOfDay&) const = default;
};

// Where one side's stream on an FTP control connection begins a line. A command or reply counts only there: what a
// server repeats of its client's words, or a segment cut short, may begin a segment in the middle of a line.
struct LineStart {
    bool known = false;  // the side's SYN has shown where its stream begins
    uint32_t taken = 0;  // the start of the last segment that began a line, which a retransmission begins again
    uint32_t next = 0;   // where the segment after the last that ended a line begins
};

struct RuleEntry {
    FwRuleRecord record;
    uint32_t hits = 0;
    uint16_t id = 0;
    uint64_t matched_in = 0;  // the number of the last search that ended here

    // Of dynamic rules only.
    uint16_t idle_ticks = 0;
    uint16_t parent_id = 0;  // the temporary or strategy rule that it stems from
    bool solicited = false;  // an answer rule whose destination spoke first
    SlotHandle tie;          // the rule of the FTP control connection, which this one keeps alive
    // A dynamic rule admits the traffic that it was made for, which goes one way. If it is made for answers, a
    // request for a connection is none.
    bool outward = false;
    bool answers_only = false;
    uint64_t last_use = 0;        // the number of the frame that used it last
    bool made_from_card = false;  // for a frame from the card, which may be forged
    // The frame that made it opened its conversation (a SYN without ACK, an ICMP request, a datagram that no dynamic
    // rule answered) rather than answering or continuing one.
    bool made_by_opening = false;
    // A service's datagrams answer its client's: they go only to the ports that have spoken to it, the latest few. Each
    // rule keeps its own, so that no client's datagrams push out another's.
    static constexpr size_t kUsedPorts = 16;
    bool after_use = false;
    std::array<uint16_t, kUsedPorts> used_ports{};
    uint8_t used_count = 0;
    uint8_t next_use = 0;  // where the next port goes, over the one that spoke first
    // Of the rule for an FTP server's answers: the client's stream, then the server's.
    std::array<LineStart, 2> lines{};

    bool IsDynamic() const { return record.rule.list_type == RuleListType::Dynamic; }
    bool Encrypts() const { return (record.rule.action & kActionEncrypt) != 0; }
};

inline bool IsInTimeWindow(const AgentRule& rule, uint16_t time) {
    const bool over_midnight = rule.start_time > rule.end_time;
    const bool begun = time >= rule.start_time, not_ended = time <= rule.end_time;
    return over_midnight ? begun || not_ended : begun && not_ended;
}

// The reason bit of the first check that fails; 0 when the rule matches.
inline uint16_t FirstMismatch(const AgentRule& rule, const FrameInfo& info, TimeOfDay now) {
    if (rule.protocol != 0 && rule.protocol != info.protocol) return kReasonProtocol;
    if (!rule.source.Contains(info.source)) return kReasonSource;
    if (!rule.destination.Contains(info.destination)) return kReasonDestination;
    if (info.PortsValid()) {
        if (!rule.source_ports.Contains(info.source_port)) return kReasonSourcePort;
        if (!rule.destination_ports.Contains(info.destination_port)) return kReasonDestinationPort;
    }
    if (!IsInTimeWindow(rule, now.time)) return kReasonTimeWindow;
    return (rule.days >> now.weekday & 1) != 0 ? 0 : kReasonWeekday;
}

inline bool IsOutward(const FrameInfo& info) {
    return info.direction == Direction::Outbound;
}

inline bool AsksForConnection(const FrameInfo& info) {
    return info.protocol == kProtocolTcp && (info.tcp_flags & (kTcpSyn | kTcpAck)) == kTcpSyn;
}

// Of a dynamic rule whose record matches. `may_answer`: the frame asks for nothing, neither a connection nor, in ICMP,
// a reply or another route.
inline bool Admits(const RuleEntry& entry, const FrameInfo& info, bool may_answer) {
    return entry.outward == IsOutward(info) && (may_answer || !entry.answers_only);
}

struct RuleMatch {
    RuleEntry* entry = nullptr;
    uint16_t reasons = 0;  // why none matched
};

}  // namespace quorvane::driver
