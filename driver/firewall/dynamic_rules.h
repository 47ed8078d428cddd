#pragma once

#include <array>

#include "driver/firewall/event_queue.h"
#include "driver/firewall/rule_table.h"
#include "platform/address.h"
#include "protocol/fw_settings.h"

namespace quorvane::driver {

// Where a TCP segment's data lie in its stream.
struct StreamPlace {
    uint32_t start = 0;      // the number of its first byte
    uint32_t end = 0;        // that of the byte after its last
    bool opens = false;      // a SYN, which numbers the stream
    bool ends_line = false;  // its last byte is a line feed
    bool bare_feed = false;  // and no carriage return comes before it
};

// Opens the way back for traffic that a rule has passed: for its answers, for the data connections that an FTP
// session announces, and for the ports that an RPC portmapper hands out. Such rules last while they are used.
class DynamicRules {
public:
    DynamicRules(RuleTable& table, FwEventQueue& events, const FwParams& params, FwCounters& counters,
                 const TimeOfDay& now)
        : table_(table), events_(events), params_(params), counters_(counters), now_(now) {}

    // `payload` is the filled part of the record's; `place` that of a TCP segment.
    void FwDynamicRuleWork(const FwEventRecord& record, ByteView payload, StreamPlace place, RuleEntry& matched);

    // Before the work: the frame uses the rule that decided it, and then each that it makes or refreshes.
    void FwUseRule(RuleEntry& entry, const FwEventRecord& record) {
        const FrameInfo& frame = record.frame;
        ++frames_;
        frame_from_card_ = frame.direction == Direction::Inbound;
        frame_opens_ = OpensConversation(record, entry);
        FwRefreshTimer(entry);
        if (entry.IsDynamic()) NoteServiceUse(entry, frame);
    }

    // Every ten seconds.
    void Age();

    // For a temporary or strategy rule while the table is full: the dynamic rule idle longest makes way, with its
    // expiry record. False when there is none.
    bool MakeRoomForLoadedRule() { return MakeRoom({.exposed = false, .by_frame = false}); }

    // Ends, with their expiry records, the dynamic rules for which `doomed` holds.
    template <typename Predicate>
    void Withdraw(Predicate doomed) {
        table_.RemoveDynamicRules([&](const RuleEntry& entry) {
            if (!doomed(entry)) return false;
            FwExpireRule(entry);
            return true;
        });
    }

private:
    // Of the traffic that a dynamic rule admits.
    struct Way {
        bool outward;
        bool answers_only;

        bool operator==(const Way&) const = default;
    };

    // Who wants a rule's room.
    struct Claim {
        bool exposed;   // it is for a rule that a flood from the card may take
        bool by_frame;  // for the frame at work, whose own rules stay
    };

    // What all rules made for one frame start from.
    struct Origin {
        FwRuleRecord copy;  // the matched rule, narrowed to the frame's answers
        uint16_t parent_id;
    };

    RuleEntry* FwAnswerRule(const Origin& origin, const FwEventRecord& record);
    void FwFtpRules(const Origin& origin, const FrameInfo& info, ByteView payload, StreamPlace place,
                    const RuleEntry* control);
    RuleEntry* ClientOpened(const Flow& server_answers, bool outward);
    void FwRpcRules(Origin origin, const FrameInfo& info, ByteView payload, uint16_t action);
    bool OpenServicePort(const Origin& origin, uint16_t protocol, Endpoint service, uint32_t client,
                         RulePorts client_ports, Way from_service, const RuleEntry* control);
    RuleEntry* FwAddDynamicRule(const FwRuleRecord& record, uint16_t parent_id, Way way);
    void NoteServiceUse(const RuleEntry& entry, const FrameInfo& frame);
    bool OpensConversation(const FwEventRecord& record, const RuleEntry& deciding);
    bool MakeRoom(Claim claim);
    bool IsSolicited(const FrameInfo& info);
    void FwRefreshTimer(RuleEntry& entry);
    void FwExpireRule(const RuleEntry& entry);

    RuleTable& table_;
    FwEventQueue& events_;
    const FwParams& params_;
    FwCounters& counters_;
    const TimeOfDay& now_;
    // The latest datagrams from the card that loaded rules passed, by sender and the host they went to.
    struct Heard {
        uint32_t sender = 0;
        uint32_t addressee = 0;
        uint16_t sender_port = 0;
        bool operator==(const Heard&) const = default;
    };
    static constexpr size_t kHeardDatagrams = 4096;
    std::array<Heard, kHeardDatagrams> heard_{};
    uint64_t frames_ = 0;  // the number of the frame at work
    bool frame_from_card_ = false;
    bool frame_opens_ = false;
};

}  // namespace quorvane::driver
