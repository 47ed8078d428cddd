#pragma once

#include <string>
#include <string_view>

// The names in the ARP processor's settings file, which the configurator writes and the agent reads.
namespace quorvane::arp_file {

constexpr std::string_view kName = "ARPQUORV.INI";

constexpr std::string_view kCommon = "Common";
constexpr std::string_view kAdapterKey = "QuorvaneIPAddress";
constexpr std::string_view kVirtualRouterKey = "Virt_Router_IP_Address";
constexpr std::string_view kRealRouterKey = "Real_Router_IP_Address";
constexpr std::string_view kDefaultArpKey = "DefaultARP";

constexpr std::string_view kRanges = "AddressGroup";

inline std::string RangeKey(size_t index) {
    return "IP" + std::to_string(index + 1);
}

}  // namespace quorvane::arp_file
