#pragma once

#include <vector>

#include "platform/net/net_setting.h"
#include "platform/registry.h"

namespace quorvane {

// What has been configured on an interface, in an order in which it can be configured again.
struct InterfaceSetup {
    std::vector<NetSetting> settings;

    bool HasAddress() const;
    InterfaceSetup Ipv4Part() const;
    InterfaceSetup Ipv6Part() const;
    InterfaceSetup With(const InterfaceSetup& other) const;
};

[[nodiscard]] bool SaveInterfaceSetup(const RegistryKey& key, const InterfaceSetup& setup);

// Lines that cannot be understood are left out.
InterfaceSetup LoadInterfaceSetup(const RegistryKey& key);

}  // namespace quorvane
