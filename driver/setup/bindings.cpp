#include "driver/setup/bindings.h"

#include <algorithm>

#include "platform/text.h"

namespace quorvane::driver {

RegistryKey ServiceKey(std::string_view service) {
    return RegistryKey(R"(SYSTEM\CurrentControlSet\Services)").Child(service);
}

RegistryKey LinkageKey(std::string_view service) {
    return ServiceKey(service).Child("Linkage");
}

RegistryKey DisabledLinkageKey(std::string_view service) {
    return LinkageKey(service).Child("Disabled");
}

RegistryKey NetworkCardsKey() {
    return RegistryKey(R"(SOFTWARE\Microsoft\Windows NT\CurrentVersion\NetworkCards)");
}

std::optional<Linkage> ReadLinkage(const RegistryKey& key) {
    const std::optional<MultiString> bind = key.GetMultiString(kBindValue), exported = key.GetMultiString(kExportValue),
                                     route = key.GetMultiString(kRouteValue);
    if (!bind || !exported || !route) return std::nullopt;
    return Linkage{*bind, *exported, *route};
}

bool WriteLinkage(const RegistryKey& key, const Linkage& linkage) {
    return key.Set(kBindValue, linkage.bind) && key.Set(kExportValue, linkage.exported) &&
           key.Set(kRouteValue, linkage.route);
}

// Entries are device paths, as \Device\eth0, or rows of quoted names.
bool NamesCard(std::string_view entry, std::string_view service) {
    if (service.empty()) return false;
    return Split(entry, '\\').back() == service || std::ranges::count(Split(entry, '"'), service) != 0;
}

}  // namespace quorvane::driver
