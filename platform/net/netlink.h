#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/interface_setup.h"

struct nl_sock;

namespace quorvane {

struct Interface {
    int index = 0;
    bool is_ethernet = false;
    std::array<uint8_t, 6> hardware{};
    unsigned mtu = 0;
};

struct OwnAddress {
    int interface_index;
    uint32_t address;
};

// A route of the kernel's main table, or one of the local table's that names this machine or a broadcast address.
struct Ipv4Route {
    uint32_t network = 0;
    unsigned prefix_length = 0;
    uint32_t priority = 0;
    bool is_own = false;
    std::vector<int> interfaces;  // where a unicast route leads; none for one that refuses, as a blackhole does
};

// The interfaces, addresses and routes of the caller's network namespace. Every function throws NetError.
class Netlink {
public:
    Netlink();

    std::optional<Interface> FindInterface(const std::string& name);

    // One that must exist and have Ethernet headers.
    Interface RequireCard(const std::string& name);

    // Sets the hardware address and the MTU as `shape` has them.
    void Reshape(const Interface& interface, const Interface& shape, unsigned queue_length);
    void BringUp(int index);
    void RemoveInterface(int index);

    // Of IPv4, each interface's first address first.
    std::vector<OwnAddress> OwnAddresses();

    std::vector<Ipv4Route> Ipv4Routes();

    InterfaceSetup ReadSetup(int index);

    // Adds all that the kernel takes, and names the rest. What is there already stays.
    [[nodiscard]] std::string ApplySetup(int index, const InterfaceSetup& setup);

    // What is gone already is no failure.
    void RemoveSetup(int index, const InterfaceSetup& setup);

private:
    std::unique_ptr<nl_sock, void (*)(nl_sock*)> socket_;
};

}  // namespace quorvane
