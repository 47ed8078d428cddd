#pragma once

#include <array>
#include <vector>

#include "driver/core/driver_state.h"
#include "driver/core/slot_table.h"
#include "driver/nat/assignment.h"
#include "driver/nat/nat_log.h"
#include "protocol/nat_table.h"

namespace quorvane::driver {

// The global addresses that stand for one local address each, by a static assignment or by a lease.
class GlobalNetworks {
public:
    GlobalNetworks(NatLog& log, const HostAddresses& host) : log_(log), host_(host) {}

    // Ends every lease.
    void Load(const NatTableImage& image);

    // For the frame's source; leases an address to one that has none and lies in a dynamic range. A lease is taken
    // and kept alive only by the host's own conversations, and taken over only by one that it opens; an answer uses
    // the lease that the host holds, and fails without one.
    Assignment GlobalFor(const FrameInfo& info, Turn turn);
    // What comes in may be forged, so finding its address leaves the lease as it is.
    Assignment LocalFor(uint32_t global) const;
    std::optional<uint32_t> StaticLocalFor(uint32_t global) const;
    // Whether the local address has, or may be lent, a global one.
    bool Covers(uint32_t local) const;

    void ExpireLeasesUnusedSince(uint32_t threshold);

private:
    static constexpr size_t kHosts = kNatNetworks * kNatHostsPerNetwork;

    // Between these two lie the priorities of leases.
    static constexpr uint16_t kFree = 0, kStatic = kMaxNatPriority + 1;

    struct Host {
        uint32_t local = 0;
        uint32_t last_use = 0;
        uint16_t rank = kFree;
        bool log = false;
    };

    Slot SlotOfLocal(uint32_t local) const;
    Slot SlotOfGlobal(uint32_t global) const;
    uint32_t GlobalAt(Slot slot) const;
    Assignment AssignmentAt(Slot slot, uint32_t address) const;
    Assignment Use(Slot slot, uint32_t address, uint32_t now);
    Assignment Lease(const NatDynamicRange& range, const FrameInfo& info, bool may_take_over);
    Slot BestSlotFor(const NatDynamicRange& range, bool may_take_over) const;
    void Release(Slot slot);

    NatLog& log_;
    const HostAddresses& host_;
    std::vector<IpNetwork> networks_;
    std::vector<NatDynamicRange> ranges_;  // by falling priority
    std::array<Host, kHosts> hosts_{};     // by network number and host index
    SlotLists<kHosts> by_local_;
};

}  // namespace quorvane::driver
