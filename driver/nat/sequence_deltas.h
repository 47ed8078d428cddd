#pragma once

#include "driver/core/flow.h"
#include "driver/core/slot_table.h"

namespace quorvane::driver {

// Rewriting an FTP address changes the length of the stream, so from there on the two ends of the connection count
// its bytes apart. Connections are named by their outgoing flow after translation.
//
// An entry is the connection's for as long as it lives: only one that has ended, or that has been idle for
// `idle_seconds`, makes way for another. A connection that finds no room must not be rewritten.
class SequenceDeltas {
public:
    // A sequence number as the peer must see it, and an acknowledgement as the local host must. Both count as use.
    uint32_t ToPeer(const Flow& flow, uint32_t sequence, uint32_t now);
    uint32_t ToLocal(const Flow& flow, uint32_t acknowledgement, uint32_t now);

    bool HasRoomFor(const Flow& flow, uint32_t now, uint32_t idle_seconds) const;

    // The segment with the local host's number `sequence` has grown. A retransmission changes nothing. Only after
    // HasRoomFor.
    void Record(const Flow& flow, uint32_t sequence, int growth, uint32_t now, uint32_t idle_seconds);

    // A FIN each way ends the connection, though its entry is kept for the last segments. A reset from the local
    // host ends it at once; one from the peer may be forged, and leaves the entry to age.
    void Finish(const Flow& flow, bool outgoing);
    void Drop(const Flow& flow);

    size_t CountInUse() const;

private:
    static constexpr size_t kEntries = 4096;

    struct Entry {
        Flow flow;
        uint32_t sequence = 0;  // of the last rewritten segment
        uint32_t before = 0;    // the delta up to that segment; both wrap round as the numbers do
        uint32_t after = 0;
        uint32_t last_use = 0;
        bool finished_out = false;
        bool finished_in = false;

        bool Ended() const { return finished_out && finished_in; }
    };

    Slot Find(const Flow& flow) const;
    Slot Use(const Flow& flow, uint32_t now);
    Slot MayMakeWay(uint32_t now, uint32_t idle_seconds) const;

    SlotTable<Entry, kEntries> entries_;  // in the order of their last use
    SlotLists<kEntries> index_;
    SlotLists<kEntries, 1> ended_;  // in the order of their ends
};

}  // namespace quorvane::driver
