#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "common/facility.h"
#include "driver/core/link_header.h"
#include "protocol/fw_settings.h"

namespace quorvane::driver {

// Where the kernel sends the datagrams for a network.
struct HostRoute {
    uint32_t network = 0;
    uint32_t mask = 0;
    bool out_of_card = false;  // through the TAP; false also for this machine's own and broadcast addresses

    bool Contains(uint32_t address) const { return (address & mask) == network; }
};

// This machine as the kernel knows it.
struct HostAddresses {
    MacAddress hardware{};      // of the card and the TAP alike
    uint32_t on_card = 0;       // the first address of the TAP
    std::vector<uint32_t> all;  // of every interface

    // The first that contains an address decides; none, and it is not routed at all. Unknown without a kernel.
    std::optional<std::vector<HostRoute>> routes;
    uint32_t edition = 0;  // changes with each new reading

    unsigned card_mtu = 0;  // the longest datagram that the card sends; 0 while unknown

    bool Owns(uint32_t address) const { return std::ranges::find(all, address) != all.end(); }
};

// What more than one part of the driver needs to know.
struct DriverState {
    FacilityMask installed = 0;
    Medium medium = Medium::Ethernet;
    HostAddresses host;

    uint32_t seconds = 0;        // since the start; every time in the driver is of this counter
    uint32_t local_address = 0;  // the last that this machine used in ARP

    uint16_t agent_tcp_port = FwParams{}.agent_tcp_port;
    uint16_t agent_udp_port = FwParams{}.agent_udp_port;
    uint32_t firewall_ipsec_address = 0;  // where the agent receives protocol 50, after NAT
    uint32_t nat_ipsec_address = 0;       // the same before NAT

    uint32_t SecondsSince(uint32_t time) const { return seconds - std::min(time, seconds); }
};

}  // namespace quorvane::driver
