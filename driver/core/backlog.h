#pragma once

#include "common/facility.h"
#include "driver/core/record_queue.h"
#include "platform/bytes.h"
#include "protocol/fw_event.h"

namespace quorvane::driver {

// Where a frame joins its chain.
struct ChainEntry {
    Direction direction;
    Facility start;
    uint8_t tag = 0;  // a frame that comes back keeps its first; 0 takes the next
};

// The frames that the driver itself sends into the chains: resets, released fragments, deciphered datagrams. They
// come in bursts, and like the card's they wait while the firewall has no event record for them.
class Backlog {
public:
    struct Item {
        ChainEntry entry;
        Bytes frame;
    };

    // The frame is `head` followed by `rest`. A full backlog loses it.
    void Add(ChainEntry entry, ByteView head, ByteView rest = {}) {
        Item* item = items_.PoolTake();
        if (item == nullptr) return;
        item->entry = entry;
        item->frame.assign(head.begin(), head.end());
        item->frame.insert(item->frame.end(), rest.begin(), rest.end());
    }

    bool Empty() const { return items_.Empty(); }
    const Item& Oldest() const { return items_.Oldest(); }
    void DropOldest() { items_.DropOldest(); }

private:
    RecordQueue<Item, 1280> items_;  // a reset for every half-open connection, and every held fragment
};

}  // namespace quorvane::driver
