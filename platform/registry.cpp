// The registry is one INI file: a section for each key, and for each value a line such as
//   InstallPath=string:/opt/quorvane/program    InstallSet=dword:4294967295    Bind=strings:eth0,eth1,
// with %XX for the bytes that such a line could not hold.

#include "platform/registry.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>

#include <fmt/format.h>

#include "platform/ini_file.h"
#include "platform/installation.h"
#include "platform/text.h"

namespace quorvane {

std::filesystem::path RegistryFile() {
    return RegistryDir() / "machine.ini";
}

namespace {

constexpr char kSeparator = '\\';
constexpr std::string_view kStringTag = "string:";
constexpr std::string_view kDwordTag = "dword:";
constexpr std::string_view kMultiStringTag = "strings:";

IniFile Snapshot() {
    return IniFile::Load(RegistryFile()).value_or(IniFile());
}

// A registry that cannot be read is never written over.
bool Change(const std::string& key, const std::function<bool(IniFile&)>& edit) {
    if (std::ranges::any_of(Split(key, kSeparator), [](std::string_view name) { return Trim(name).empty(); })) {
        errno = EINVAL;
        return false;
    }
    std::error_code ignored;
    std::filesystem::create_directories(RegistryDir(), ignored);
    const UniqueFd lock = LockPath(RegistryDir());
    if (!lock) return false;
    std::optional<IniFile> registry = IniFile::Load(RegistryFile());
    return registry && edit(*registry) && registry->Save(RegistryFile(), FileAccess::OwnerOnly);
}

bool AddKey(IniFile& registry, std::string_view key) {
    const size_t parent_end = key.rfind(kSeparator);
    if (parent_end != std::string_view::npos && !AddKey(registry, key.substr(0, parent_end))) return false;
    return registry.AddSection(key);
}

bool IsBelow(std::string_view key, const std::string& ancestor) {
    return EqualIgnoringCase(key.substr(0, ancestor.size() + 1), ancestor + kSeparator);
}

std::string Escape(std::string_view text) {
    std::string escaped;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        const bool outer_blank = byte == ' ' && (i == 0 || i + 1 == text.size());
        if (byte < ' ' || outer_blank || std::string_view("%=,;[").find(text[i]) != std::string_view::npos) {
            escaped += fmt::format("%{:02X}", byte);
        } else {
            escaped += text[i];
        }
    }
    return escaped;
}

std::string Unescape(std::string_view text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<uint8_t>(text[i]);
        if (byte == '%' && i + 2 < text.size()) {
            std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16);
            i += 2;
        }
        plain += static_cast<char>(byte);
    }
    return plain;
}

std::string EncodeData(const RegistryData& data) {
    if (const auto* text = std::get_if<std::string>(&data)) return fmt::format("{}{}", kStringTag, Escape(*text));
    if (const auto* number = std::get_if<uint32_t>(&data)) return fmt::format("{}{}", kDwordTag, *number);
    std::string line(kMultiStringTag);
    for (const std::string& text : std::get<MultiString>(data)) line += Escape(text) + ",";
    return line;
}

std::optional<RegistryData> DecodeData(std::string_view line) {
    const std::string_view content = line.substr(line.find(':') + 1);
    if (line.starts_with(kStringTag)) return Unescape(content);
    if (line.starts_with(kDwordTag)) {
        uint32_t number = 0;
        const auto [end, error] = std::from_chars(content.data(), content.data() + content.size(), number);
        if (error == std::errc() && end == content.data() + content.size()) return number;
    }
    if (line.starts_with(kMultiStringTag)) {
        MultiString texts;
        for (const std::string_view text : Split(content, ',')) texts.push_back(Unescape(text));
        if (texts.back().empty()) texts.pop_back();
        return texts;
    }
    return std::nullopt;
}

}  // namespace

RegistryKey RegistryKey::Child(std::string_view name) const {
    return RegistryKey(fmt::format("{}{}{}", path_, kSeparator, name));
}

bool RegistryKey::Exists() const {
    return Snapshot().HasSection(path_);
}

std::vector<std::string> RegistryKey::SubKeys() const {
    std::vector<std::string> names;
    for (const std::string& key : Snapshot().Sections()) {
        if (IsBelow(key, path_) && key.rfind(kSeparator) == path_.size()) names.push_back(key.substr(path_.size() + 1));
    }
    std::ranges::sort(names, {}, LowerCase);
    return names;
}

std::vector<RegistryValue> RegistryKey::Values() const {
    std::vector<RegistryValue> values;
    for (const auto& [name, line] : Snapshot().Entries(path_)) {
        if (auto data = DecodeData(line)) values.push_back({Unescape(name), std::move(*data)});
    }
    return values;
}

std::optional<RegistryData> RegistryKey::GetData(std::string_view name) const {
    return DecodeData(Snapshot().Get(path_, Escape(name)).value_or(""));
}

bool RegistryKey::Create() const {
    return Change(path_, [&](IniFile& registry) { return AddKey(registry, path_); });
}

bool RegistryKey::Set(std::string_view name, const RegistryData& data) const {
    return Change(path_, [&](IniFile& registry) {
        return AddKey(registry, path_) && registry.Set(path_, Escape(name), EncodeData(data));
    });
}

bool RegistryKey::RemoveValue(std::string_view name) const {
    return Change(path_, [&](IniFile& registry) {
        registry.Remove(path_, Escape(name));
        return true;
    });
}

bool RegistryKey::Remove() const {
    return Change(path_, [&](IniFile& registry) {
        for (const std::string& key : registry.Sections()) {
            if (IsBelow(key, path_)) registry.RemoveSection(key);
        }
        registry.RemoveSection(path_);
        return true;
    });
}

}  // namespace quorvane
