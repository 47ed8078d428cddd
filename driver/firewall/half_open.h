#pragma once

#include "driver/core/backlog.h"
#include "driver/core/flow.h"
#include "driver/core/slot_table.h"
#include "driver/firewall/event_queue.h"
#include "driver/firewall/tcp_reset.h"
#include "protocol/fw_settings.h"

namespace quorvane::driver {

// A defence against connection floods. It follows the handshake of every TCP connection that the firewall passes,
// and resets one that stays incomplete, so that the called host frees it.
class HalfOpenTracker {
public:
    HalfOpenTracker(const HalfOpenSettings& settings, FwEventQueue& events, Backlog& backlog)
        : settings_(settings), events_(events), backlog_(backlog) {}

    void HalfOpenTrack(const Frame& frame);

    // Every three seconds.
    void HalfOpenAgeing(uint32_t seconds);

    size_t Count() const { return records_.Size(); }

private:
    static constexpr size_t kMaxRecords = 1024;

    enum class State { SynSeen, SynAckSeen, Probed, Finished };

    struct Record {
        Flow flow;  // of the SYN
        ChainEntry entry{};
        uint32_t expected_acknowledgement = 0;
        State state{};
        int probes = 0;
        int64_t syn_time = 0;
        int64_t reference_time = 0;  // what ageing counts from; it may lie before the driver's start
        TcpReset reset;

        bool Is(const Flow& other, bool outbound) const {
            return flow == other && (entry.direction == Direction::Outbound) == outbound;
        }
    };

    void OnSyn(const Frame& frame);
    void OnSynAck(const Frame& frame);
    void OnSegment(const Frame& frame);
    void OnFin(const FrameInfo& info);
    Record* Find(const Flow& flow, bool outbound, uint32_t acknowledgement);
    void Finish(Record& record, int64_t reference_time);
    bool MakeRoom(int64_t now);
    void Free(Slot slot);
    void HalfOpenProbe(Record& record);
    void HalfOpenEvent(FrameInfo info, uint16_t code);
    int64_t TimeOut() const;

    const HalfOpenSettings& settings_;
    FwEventQueue& events_;
    Backlog& backlog_;
    SlotTable<Record, kMaxRecords> records_;
    SlotLists<kMaxRecords> index_;
    // The records that only wait to be freed, those finished first last: the done, and those that still linger.
    static constexpr size_t kDone = 0, kLingering = 1;
    SlotLists<kMaxRecords, 2> finished_;
};

}  // namespace quorvane::driver
