#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace quorvane {

// Addresses are texts as in "192.0.2.1/24", of either IP version; an empty one is absent.
struct InterfaceAddress {
    std::string local;
    std::string peer;
    std::string broadcast;
    uint32_t scope = 0;

    bool IsIpv6() const { return local.find(':') != std::string::npos; }
};

struct InterfaceRoute {
    std::string destination;
    std::string gateway;
    std::string source;
    uint32_t table = 0;
    uint32_t metric = 0;
    uint32_t scope = 0;
    uint32_t protocol = 0;
    uint32_t mtu = 0;
    uint32_t on_link = 0;

    bool IsIpv6() const { return destination.find(':') != std::string::npos; }
};

// What has been configured on an interface, as opposed to what the kernel derives from that by itself.
struct InterfaceSetup {
    std::vector<InterfaceAddress> addresses;
    std::vector<InterfaceRoute> routes;

    InterfaceSetup Ipv4Part() const;
    InterfaceSetup Ipv6Part() const;
    void Append(const InterfaceSetup& other);
};

[[nodiscard]] bool SaveInterfaceSetup(const RegistryKey& key, const InterfaceSetup& setup);

// Lines that cannot be understood are left out.
InterfaceSetup LoadInterfaceSetup(const RegistryKey& key);

}  // namespace quorvane
