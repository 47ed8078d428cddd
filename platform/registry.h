#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvane {

using MultiString = std::vector<std::string>;
using RegistryData = std::variant<std::string, uint32_t, MultiString>;

struct RegistryValue {
    std::string name;
    RegistryData data;
};

// A key of the installation's registry, named by a path with backslashes; names have no case. The object is only
// the name: each call reads the registry afresh, and each change is one step for all other processes.
// Only its owner may read the registry; still, no secret belongs in it.
class RegistryKey {
public:
    explicit RegistryKey(std::string_view path) : path_(path) {}

    const std::string& Path() const { return path_; }
    RegistryKey Child(std::string_view name) const;

    bool Exists() const;
    std::vector<std::string> SubKeys() const;  // names only, sorted
    std::vector<RegistryValue> Values() const;

    // None when the value is missing or of another type.
    std::optional<std::string> GetString(std::string_view name) const { return Get<std::string>(name); }
    std::optional<uint32_t> GetDword(std::string_view name) const { return Get<uint32_t>(name); }
    std::optional<MultiString> GetMultiString(std::string_view name) const { return Get<MultiString>(name); }

    // Both create the key and those above it. A path with an empty name in it is refused, here and in Remove.
    [[nodiscard]] bool Create() const;
    [[nodiscard]] bool Set(std::string_view name, const RegistryData& data) const;

    // What is already absent counts as removed. Remove takes all keys below as well.
    bool RemoveValue(std::string_view name) const;
    bool Remove() const;

private:
    std::optional<RegistryData> GetData(std::string_view name) const;

    template <typename T>
    std::optional<T> Get(std::string_view name) const {
        const std::optional<RegistryData> data = GetData(name);
        const T* typed = data ? std::get_if<T>(&*data) : nullptr;
        return typed != nullptr ? std::optional(*typed) : std::nullopt;
    }

    std::string path_;
};

}  // namespace quorvane
