#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/system_keys.h"

// The registry's account of which protocol uses which card. The driver's start rewrites it, and the uninstaller
// restores it.
namespace quorvane::driver {

constexpr std::string_view kTcpipService = "Tcpip";
constexpr std::string_view kRasArpService = "RasArp";

constexpr std::string_view kBindValue = "Bind", kExportValue = "Export", kRouteValue = "Route";

RegistryKey DisabledLinkageKey(std::string_view service);

// Three lists whose entries belong together by position.
struct Linkage {
    MultiString bind;
    MultiString exported;
    MultiString route;

    bool operator==(const Linkage&) const = default;
};

// None unless all three values are there.
std::optional<Linkage> ReadLinkage(const RegistryKey& key);
[[nodiscard]] bool WriteLinkage(const RegistryKey& key, const Linkage& linkage);

}  // namespace quorvane::driver
