#include "driver/setup/bindings.h"

namespace quorvane::driver {

RegistryKey DisabledLinkageKey(std::string_view service) {
    return LinkageKey(service).Child("Disabled");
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

}  // namespace quorvane::driver
