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
// What was made for a frame that opened nothing, as a server's answer to a forged source, may be anyone's to fill: it
// makes way first, and only for the like. What the inside opened keeps its room against any number of such answers.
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
        bool opened = false;      // by the local host, for one of its conversations
    };
    struct Port {
        Slot pair = kNoSlot;
        uint16_t local = 0;
        uint16_t mapped = 0;
        uint16_t remote = 0;
        SlotHandle control;  // the FTP control connection that announced this one
        uint32_t last_use = 0;
        uint16_t identification = 0;  // of the last fragmented datagram received
        bool opened = false;          // by the local host
    };

    PortMap(const DriverState& state, const NatMainSettings& settings) : state_(state), settings_(settings) {}

    const Pair& PairAt(Slot pair) const { return pairs_[pair]; }
    const Port& PortAt(Slot port) const { return ports_[port]; }
    size_t PairCount() const { return pairs_.Size(); }
    size_t PortCount() const { return ports_.Size(); }

    // Sending. Whatever is found or made counts as used; `opens` for a frame that opens a conversation of the local
    // host, which also makes what it finds the host's own.
    Slot FindPair(uint32_t local, uint32_t global, uint32_t remote, bool opens);
    Slot MakePair(uint32_t local, uint32_t global, uint32_t remote, bool opens);
    Slot FindOrMakePort(Slot pair, uint16_t local, uint16_t remote, bool opens);
    // As its control connection was opened.
    Slot FindOrMakeFtpDataPort(uint16_t mapped_control_port, uint16_t local);

    // Without ports nothing tells two local hosts apart, so what comes back goes to the one that sent last.
    void ClaimPortlessTraffic(Slot pair, uint16_t protocol = kProtocolAny);

    // Receiving; likewise.
    Slot FindPortlessPair(uint32_t global, uint32_t remote, bool only_with_tunnel);
    // Whether a local host behind the address talks with the remote one in a conversation that it opened: an
    // answer may have gone to a forged source. Nothing counts as used.
    bool Talks(uint32_t global, uint32_t remote) const;
    Slot FindPort(const Flow& received);
    Slot FindPortOfDatagram(uint32_t global, uint32_t remote, uint16_t identification);
    void RememberDatagram(Slot port, uint16_t identification);

    void ReleasePairsUnusedSince(uint32_t threshold);

private:
    static constexpr size_t kPairs = 4096, kPorts = 16384;
    // The lists of entries by whether the local host opened them, each in the order of last use.
    static constexpr size_t kAnswered = 0, kOpened = 1;

    template <size_t Slots>
    static Slot Idlest(const SlotLists<Slots, 2>& by_opening, bool opens, auto in_use);
    Slot MakePort(Port entry);
    std::optional<uint16_t> ChooseMappedPort(uint16_t local, bool opens);
    bool Connects(Slot pair, uint32_t global, uint32_t remote) const;
    Slot UsePair(Slot pair);
    Slot UsePort(Slot port);
    void ReleasePair(Slot pair);
    void ReleasePort(Slot port);

    const DriverState& state_;
    const NatMainSettings& settings_;

    SlotTable<Pair, kPairs> pairs_;  // in the order of last use, as are the ports and the substitutes
    SlotLists<kPairs, 2> pairs_by_opening_;
    SlotLists<kPairs> pairs_by_local_;
    SlotLists<kPairs> pairs_by_global_;

    SlotTable<Port, kPorts> ports_;
    SlotLists<kPorts, 2> ports_by_opening_;
    SlotLists<kPorts, 2> substitutes_;
    SlotLists<kPorts, kPairs> ports_by_pair_;
    SlotLists<kPorts> ports_by_local_;
    SlotLists<kPorts> ports_by_datagram_;
    MappedPorts mapped_;
};

}  // namespace quorvane::driver
