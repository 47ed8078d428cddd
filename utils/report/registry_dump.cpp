#include "utils/report/registry_dump.h"

#include <set>

#include <fmt/printf.h>

#include "platform/text.h"

namespace quorvane::report {
namespace {

std::string TypeAndData(const RegistryData& data) {
    if (const auto* text = std::get_if<std::string>(&data)) return fmt::sprintf("REG_SZ) \"%s\"\n", *text);
    if (const auto* number = std::get_if<uint32_t>(&data)) return fmt::sprintf("REG_DWORD) %#10X\n", *number);
    std::string listing = "REG_MULTI_SZ)\n";
    for (const std::string& text : std::get<MultiString>(data)) listing += fmt::sprintf("\"%s\"\n", text);
    return listing;
}

std::string PrintKeysAndValues(const RegistryKey& key, const std::vector<std::string>& subkeys,
                               const std::vector<RegistryValue>& values) {
    std::string listing =
        fmt::sprintf("Current key \"%s\" has %d subkeys and %d values\n", key.Path(), subkeys.size(), values.size());
    if (!subkeys.empty()) listing += "The subkeys are:\n";
    for (size_t i = 0; i < subkeys.size(); ++i) listing += fmt::sprintf("The subkey %d \"%s\"\n", i, subkeys[i]);
    if (!values.empty()) listing += "The values are:\n";
    for (size_t i = 0; i < values.size(); ++i) {
        listing += fmt::sprintf("Value: %d \"%s\"(%s", i, values[i].name, TypeAndData(values[i].data));
    }
    return listing;
}

struct Dump {
    void Add(const RegistryKey& key) {
        // A value may name its own key, or one above it.
        const auto [place, is_new] = under_way.insert(LowerCase(key.Path()));
        if (!is_new) return;
        if (key.Exists()) {
            const std::vector<std::string> subkeys = key.SubKeys();
            const std::vector<RegistryValue> values = key.Values();
            text += PrintKeysAndValues(key, subkeys, values);
            for (const std::string& name : subkeys) Add(key.Child(name));
            CheckSearchedSubkeys(values);
        } else {
            text += fmt::sprintf("Unable to open key \"%s\".\n", key.Path());
        }
        under_way.erase(place);
    }

    void CheckSearchedSubkeys(const std::vector<RegistryValue>& values) {
        for (const auto& [name, base] : searched) {
            for (const RegistryValue& value : values) {
                const auto* named = std::get_if<std::string>(&value.data);
                if (value.name == name && named != nullptr && !named->empty()) Add(base.Child(*named));
            }
        }
    }

    const std::vector<SearchedValue>& searched;
    std::set<std::string> under_way;
    std::string text;
};

}  // namespace

std::string PrintRegTree(const RegistryKey& key, const std::vector<SearchedValue>& searched) {
    Dump dump{searched};
    dump.Add(key);
    return dump.text;
}

}  // namespace quorvane::report
