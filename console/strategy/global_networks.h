#pragma once

#include <array>
#include <cstdint>

#include "protocol/nat_table.h"

namespace quorvane::console {

// The at most four /24 networks in which the global objects of a NAT strategy's static and dynamic assignments lie. An
// agent knows such an address only as a slot of this table and a last octet.
class GlobalNetworkTable {
public:
    static constexpr uint32_t kMask = 0xFFFFFF00;

    static constexpr uint32_t NetworkOf(uint32_t address) { return address & kMask; }
    static constexpr bool InOneNetwork(uint32_t first, uint32_t last) { return NetworkOf(first) == NetworkOf(last); }

    // Counts one more use of the address's network. False, and no change, if that would be a fifth network.
    bool AddGlobalAddress(uint32_t address);
    void ReleaseGlobalAddress(uint32_t address);

    // The networks in use come first, since the driver loads only as many slots as are counted.
    void CopyInto(NatMainSettings& settings) const;

private:
    struct Slot {
        uint32_t network = 0;
        size_t uses = 0;
    };

    Slot* FindSlot(uint32_t address);

    std::array<Slot, kNatNetworks> slots_{};
};

}  // namespace quorvane::console
