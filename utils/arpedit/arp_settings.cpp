#include "utils/arpedit/arp_settings.h"

#include <algorithm>
#include <sstream>

#include <fmt/format.h>

#include "platform/address.h"
#include "platform/ini_file.h"
#include "platform/text.h"
#include "protocol/arp_file.h"

namespace quorvane::arpedit {
namespace {

using namespace arp_file;

std::istringstream Words(std::string_view text, char separator) {
    std::string blanked(text);
    std::ranges::replace(blanked, separator, ' ');
    return std::istringstream(blanked);
}

std::optional<AddressRange> ParseRange(std::string_view text) {
    std::string start;
    std::string end;
    std::string sign;
    Words(text, ',') >> start >> end >> sign;
    if (start.empty()) return std::nullopt;
    return AddressRange{StringToIPAddress(start), StringToIPAddress(end.empty() ? start : end), sign.starts_with('-')};
}

}  // namespace

uint32_t StringToIPAddress(std::string_view text) {
    std::istringstream numbers = Words(text, '.');
    uint32_t address = 0;
    for (size_t i = 0; i < sizeof address; ++i) {
        int octet = 0;
        if (!(numbers >> octet) || octet < 0 || octet > UINT8_MAX) return 0;
        address = address << 8 | octet;
    }
    return address;
}

std::optional<ArpSettings> ReadARPProcessorINIFile(const std::filesystem::path& path) {
    const std::optional<IniFile> ini = IniFile::Load(path);
    if (!ini) return std::nullopt;
    const auto address = [&](std::string_view key, const char* fallback) {
        return StringToIPAddress(ini->Get(kCommon, key).value_or(fallback));
    };
    ArpSettings settings{.adapter = address(kAdapterKey, "1.1.1.1"),
                         .default_gateway = address(kVirtualRouterKey, "192.168.1.2"),
                         .router = address(kRealRouterKey, "0.0.0.1"),
                         .default_arp = EqualIgnoringCase(ini->Get(kCommon, kDefaultArpKey).value_or(""), "YES")};
    for (size_t i = 0; i < kMostRanges; ++i) {
        if (const auto range = ParseRange(ini->Get(kRanges, RangeKey(i)).value_or("")))
            settings.ranges.push_back(*range);
    }
    return settings;
}

bool WriteARPProcessorINIFile(const std::filesystem::path& path, const ArpSettings& settings) {
    std::optional<IniFile> ini = IniFile::Load(path);
    if (!ini) return false;
    ini->Set(kCommon, kVirtualRouterKey, hostadtoa(settings.default_gateway));
    ini->Set(kCommon, kRealRouterKey, hostadtoa(settings.router));
    ini->Set(kCommon, kDefaultArpKey, settings.default_arp ? "YES" : "NO");
    ini->RemoveSection(kRanges);
    for (size_t i = 0; i < settings.ranges.size(); ++i) {
        const auto& [start, end, excluded] = settings.ranges[i];
        ini->Set(kRanges, RangeKey(i),
                 fmt::format("{}, {}, {}", hostadtoa(start), hostadtoa(end), excluded ? '-' : '+'));
    }
    return ini->Save(path);
}

}  // namespace quorvane::arpedit
