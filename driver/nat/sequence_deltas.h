#pragma once

#include "driver/core/flow.h"
#include "driver/core/slot_table.h"

namespace quorvane::driver {

// Rewriting an FTP address changes the length of the stream, so from there on the two ends of the connection count
// its bytes apart. Connections are named by their outgoing flow after translation.
class SequenceDeltas {
public:
    // A sequence number as the peer must see it, and an acknowledgement as the local host must.
    uint32_t ToPeer(const Flow& flow, uint32_t sequence) const;
    uint32_t ToLocal(const Flow& flow, uint32_t acknowledgement) const;

    // The segment with the local host's number `sequence` has grown. A retransmission changes nothing.
    void Record(const Flow& flow, uint32_t sequence, int growth);

    // A closing connection keeps its entry for its last segments, but is the first to lose it.
    void MarkClosing(const Flow& flow);
    void Drop(const Flow& flow);

    size_t CountInUse() const;

private:
    static constexpr size_t kEntries = 4096;

    struct Entry {
        Flow flow;
        uint32_t sequence = 0;  // of the last rewritten segment
        uint32_t before = 0;    // the delta up to that segment; both wrap round as the numbers do
        uint32_t after = 0;
        bool in_use = false;
    };

    Slot Find(const Flow& flow) const;
    Slot Allocate(const Flow& flow);

    SlotTable<Entry, kEntries> entries_;  // in the order of their last change
    SlotLists<kEntries> index_;
};

}  // namespace quorvane::driver
