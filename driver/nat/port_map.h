#pragma once

#include "driver/core/driver_state.h"
#include "driver/core/flow.h"
#include "driver/nat/mapped_ports.h"
#include "protocol/nat_table.h"

namespace quorvane::driver {

// The conversations of hosts that share a global address: an address pair for each local and remote host, and under
// it a port entry for each connection. When a table or the substitute ports run out, the entry that has been unused
// longest makes way, unless it was used in this very second.
//
// A function that returns a slot gives kNoSlot for none.
class PortMap {
public:
    struct Pair {
        uint32_t local = 0;
        uint32_t global = 0;
        uint32_t remote = 0;
        uint32_t last_use = 0;
        bool has_tunnel = false;  // the local host has sent protocol 50
    };
    struct Port {
        Slot pair = kNoSlot;
        uint16_t local = 0;
        uint16_t mapped = 0;
        uint16_t remote = 0;
        SlotHandle control;  // the FTP control connection that announced this one
        uint32_t last_use = 0;
        uint16_t identification = 0;  // of the last fragmented datagram received
    };

    PortMap(const DriverState& state, const NatMainSettings& settings) : state_(state), settings_(settings) {}

    const Pair& PairAt(Slot pair) const { return pairs_[pair]; }
    const Port& PortAt(Slot port) const { return ports_[port]; }
    size_t PairCount() const { return pairs_.Size(); }
    size_t PortCount() const { return ports_.Size(); }

    // Sending. Whatever is found or made counts as used.
    Slot FindPair(uint32_t local, uint32_t global, uint32_t remote);
    Slot MakePair(uint32_t local, uint32_t global, uint32_t remote);
    Slot FindOrMakePort(Slot pair, uint16_t local, uint16_t remote);
    Slot FindOrMakeFtpDataPort(uint16_t mapped_control_port, uint16_t local);

    // Without ports nothing tells two local hosts apart, so what comes back goes to the one that sent last.
    void ClaimPortlessTraffic(Slot pair, uint16_t protocol = kProtocolAny);

    // Receiving; likewise.
    Slot FindPortlessPair(uint32_t global, uint32_t remote, bool only_with_tunnel);
    Slot FindPort(const Flow& received);
    Slot FindPortOfDatagram(uint32_t global, uint32_t remote, uint16_t identification);
    void RememberDatagram(Slot port, uint16_t identification);

    void ReleasePairsUnusedSince(uint32_t threshold);

private:
    static constexpr size_t kPairs = 4096, kPorts = 16384;

    Slot MakePort(Port entry);
    std::optional<uint16_t> ChooseMappedPort(uint16_t local);
    bool ReclaimPort(Slot port);
    bool Connects(Slot pair, uint32_t global, uint32_t remote) const;
    Slot UsePair(Slot pair);
    Slot UsePort(Slot port);
    void ReleasePair(Slot pair);
    void ReleasePort(Slot port);

    const DriverState& state_;
    const NatMainSettings& settings_;

    SlotTable<Pair, kPairs> pairs_;  // in the order of last use, as are the ports and the substitutes
    SlotLists<kPairs> pairs_by_local_;
    SlotLists<kPairs> pairs_by_global_;

    SlotTable<Port, kPorts> ports_;
    SlotLists<kPorts, 1> substitutes_;
    SlotLists<kPorts, kPairs> ports_by_pair_;
    SlotLists<kPorts> ports_by_local_;
    SlotLists<kPorts> ports_by_datagram_;
    MappedPorts mapped_;
};

}  // namespace quorvane::driver
