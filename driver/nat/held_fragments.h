#pragma once

#include "driver/core/backlog.h"
#include "driver/core/fragment_ports.h"
#include "driver/core/slot_table.h"
#include "driver/nat/nat_log.h"

namespace quorvane::driver {

// Fragments for a single address that came before their first: only its ports tell whom they are for.
class HeldFragments {
public:
    HeldFragments(NatLog& log, Backlog& backlog) : log_(log), backlog_(backlog) {}

    // `known` for a fragment from a host that talks with the address. When there is no room, the one held longest
    // of those from others gives way, and for a known host's the one held longest of all. False when it is not held.
    bool Hold(const Frame& frame, bool known);

    // Sends the fragments that belong to this one, not yet translated, through NAT and the firewall again.
    void NatReindicate(const Frame& first_fragment);

    void DropOld(uint32_t now);
    size_t Count() const { return held_.Size(); }

private:
    struct Held {
        FrameInfo info;
        DatagramId datagram;
        Bytes frame;
        bool known = false;
    };

    void Report(NatEventType type, const FrameInfo& info);

    NatLog& log_;
    Backlog& backlog_;
    SlotTable<Held, 256> held_;
};

}  // namespace quorvane::driver
