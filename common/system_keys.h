#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "platform/text.h"

// The registry's keys for the machine's services and network cards.
namespace quorvane {

// Marks the driver's own entries among services, cards and bindings.
constexpr std::string_view kProductWord = "Quorvane";

constexpr std::string_view kFiltrationValue = "Filtration";  // of DriverParametersKey

inline RegistryKey ServicesKey() {
    return RegistryKey(R"(SYSTEM\CurrentControlSet\Services)");
}

inline RegistryKey NetworkCardsKey() {
    return RegistryKey(R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion\NetworkCards)");
}

inline RegistryKey SystemEventSourcesKey() {
    return ServicesKey().Child(R"(EventLog\System)");
}

inline RegistryKey VendorKey() {
    return RegistryKey(R"(SOFTWARE\Kelmorin)");
}

// What a service is bound to. Its subkey "Disabled" holds the bindings that are set aside.
inline RegistryKey LinkageKey(std::string_view service) {
    return ServicesKey().Child(service).Child("Linkage");
}

// A binding names its adapter between backslashes, quotes or blanks, so "eth1" is not found in "eth10".
inline bool BindingNames(std::string binding, std::string_view adapter) {
    std::ranges::replace_if(
        binding, [](char c) { return c == '\\' || c == '"'; }, ' ');
    return !adapter.empty() && std::ranges::count(Split(binding, ' '), adapter) > 0;
}

}  // namespace quorvane
