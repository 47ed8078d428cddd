#include "setup/remove/key_removal.h"

#include <algorithm>
#include <string>

#include "common/install_directory.h"
#include "common/system_keys.h"
#include "platform/text.h"

namespace quorvane::setup {
namespace {

bool IsOurs(const std::string& binding) {
    return binding.find(kProductWord) != std::string::npos;
}

bool RestoreList(const RegistryKey& linkage, std::string_view list, std::string_view adapter) {
    const RegistryKey set_aside = linkage.Child("Disabled");
    std::optional<MultiString> active = linkage.GetMultiString(list);
    std::optional<MultiString> disabled = set_aside.GetMultiString(list);
    if (!active || !disabled || !MoveSubStr(*active, *disabled, adapter)) return true;
    return linkage.Set(list, *active) && set_aside.Set(list, *disabled);
}

// The name is text from the registry: an empty one would mean the parent itself, and a backslash another's key.
bool DelRegTree(const RegistryKey& parent, std::string_view name) {
    return !Trim(name).empty() && name.find('\\') == std::string_view::npos && parent.Child(name).Remove();
}

bool DeleteDriversCard() {
    for (const std::string& number : NetworkCardsKey().SubKeys()) {
        const RegistryKey card = NetworkCardsKey().Child(number);
        if (card.GetString("ProductName") != kProductWord) continue;
        const bool service_gone = DelRegTree(ServicesKey(), card.GetString("ServiceName").value_or(""));
        return card.Remove() && service_gone;
    }
    return true;
}

}  // namespace

bool MoveSubStr(MultiString& active, MultiString& disabled, std::string_view adapter) {
    const auto is_adapters = [&](const std::string& binding) { return BindingNames(binding, adapter); };
    size_t changes = std::erase_if(active, IsOurs) + std::erase_if(disabled, IsOurs);
    const auto set_aside = std::ranges::find_if(disabled, is_adapters);
    if (set_aside != disabled.end() && std::ranges::none_of(active, is_adapters)) active.push_back(*set_aside);
    changes += std::erase_if(disabled, is_adapters);
    return changes > 0;
}

bool RestoreBindings() {
    const MultiString filtered = DriverParametersKey().GetMultiString(kFiltrationValue).value_or(MultiString());
    if (filtered.empty() || filtered.front().empty()) return true;
    const std::string& adapter = filtered.front();
    const RegistryKey tcpip = LinkageKey("Tcpip");
    return RestoreList(tcpip, "Bind", adapter) && RestoreList(tcpip, "Export", adapter) &&
           RestoreList(tcpip, "Route", adapter) && RestoreList(LinkageKey("RasArp"), "Bind", adapter);
}

bool DeleteQuorvane() {
    bool all = DeleteDriversCard();
    for (const RegistryKey& parent : {ServicesKey(), VendorKey(), RegistryKey("SOFTWARE"), SystemEventSourcesKey()}) {
        all = DelRegTree(parent, kProductWord) && all;
    }
    return all;
}

}  // namespace quorvane::setup
