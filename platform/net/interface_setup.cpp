#include "platform/net/interface_setup.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace quorvane {
namespace {

// A line for each setting: its kind, whether it is a fallback, its head and attributes, then the fields of each hop.
constexpr std::string_view kSettingsValue = "Settings";

// Their count, then each as a number.
void WriteBytes(std::ostream& line, const Bytes& bytes) {
    line << ' ' << bytes.size();
    for (const unsigned byte : bytes) line << ' ' << byte;
}

Bytes ReadBytes(std::istream& line) {
    Bytes bytes;
    size_t count = 0;
    line >> count;
    for (unsigned byte = 0; bytes.size() < count && line >> byte;) bytes.push_back(static_cast<uint8_t>(byte));
    return bytes;
}

std::string ToLine(const NetSetting& setting) {
    std::ostringstream line;
    line << setting.kind << ' ' << setting.is_fallback;
    WriteBytes(line, setting.head);
    WriteBytes(line, setting.attributes);
    for (const NextHop& hop : setting.hops) {
        line << ' ' << std::quoted(hop.interface) << ' ' << hop.flags << ' ' << hop.extra_weight;
        WriteBytes(line, hop.attributes);
    }
    return line.str();
}

std::optional<NetSetting> FromLine(const std::string& text) {
    std::istringstream line(text);
    NetSetting setting;
    unsigned kind = 0;
    line >> kind >> setting.is_fallback;
    setting.kind = NetSetting::Kind{kind};
    setting.head = ReadBytes(line);
    setting.attributes = ReadBytes(line);
    while (line.good()) {
        NextHop& hop = setting.hops.emplace_back();
        line >> std::quoted(hop.interface) >> hop.flags >> hop.extra_weight;
        hop.attributes = ReadBytes(line);
    }
    return line && kind <= NetSetting::kNeighbour ? std::optional(setting) : std::nullopt;
}

InterfaceSetup PartOf(InterfaceSetup setup, bool ipv6) {
    std::erase_if(setup.settings, [&](const NetSetting& setting) { return setting.IsIpv6() != ipv6; });
    return setup;
}

}  // namespace

bool InterfaceSetup::HasAddress() const {
    return std::ranges::count(settings, NetSetting::kAddress, &NetSetting::kind) != 0;
}

InterfaceSetup InterfaceSetup::Ipv4Part() const {
    return PartOf(*this, false);
}

InterfaceSetup InterfaceSetup::Ipv6Part() const {
    return PartOf(*this, true);
}

InterfaceSetup InterfaceSetup::With(const InterfaceSetup& other) const {
    InterfaceSetup both = *this;
    both.settings.insert(both.settings.end(), other.settings.begin(), other.settings.end());
    return both;
}

bool SaveInterfaceSetup(const RegistryKey& key, const InterfaceSetup& setup) {
    MultiString lines;
    std::ranges::transform(setup.settings, std::back_inserter(lines), ToLine);
    return key.Set(kSettingsValue, lines);
}

InterfaceSetup LoadInterfaceSetup(const RegistryKey& key) {
    InterfaceSetup setup;
    for (const std::string& line : key.GetMultiString(kSettingsValue).value_or(MultiString{})) {
        if (const std::optional<NetSetting> setting = FromLine(line)) setup.settings.push_back(*setting);
    }
    return setup;
}

}  // namespace quorvane
