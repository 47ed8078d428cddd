#include "agent/arp/arp_configuration.h"

#include "platform/address.h"
#include "platform/text.h"
#include "protocol/arp_file.h"

namespace quorvane::agent {
namespace {

constexpr size_t kShortestAddress = 7;
constexpr size_t kShortestRange = 15;
constexpr size_t kDefaultAnswerLength = 4;

std::string CommonValue(const IniFile& file, std::string_view key) {
    return file.Get(arp_file::kCommon, key).value_or("");
}

// The other usable address of the smallest network around the router.
uint32_t NeighbourOf(uint32_t router) {
    constexpr uint32_t kUpperHalf = 2;
    return router & kUpperHalf ? router - 1 : router + 1;
}

// "192.0.2.10, 192.0.2.20, +"
std::optional<ArpRange> ParseRange(std::string_view text) {
    const std::vector<std::string_view> fields = Split(text, ',');
    if (text.size() < kShortestRange || fields.size() < 2) return std::nullopt;
    const std::optional<uint32_t> first = ParseLenientAddress(Trim(fields[0]));
    const std::optional<uint32_t> last = ParseLenientAddress(Trim(fields[1]));
    if (!first || !last) return std::nullopt;
    return ArpRange{*first, *last, fields.size() > 2 && fields[2].find('+') != std::string_view::npos};
}

}  // namespace

ArpDriverConfig ReadArpConfiguration(const IniFile& file) {
    ArpDriverConfig config{.configured = true};
    const std::string virtual_text = CommonValue(file, arp_file::kVirtualRouterKey);
    const std::string real_text = CommonValue(file, arp_file::kRealRouterKey);
    if (std::min(virtual_text.size(), real_text.size()) < kShortestAddress) return config;
    const std::optional<uint32_t> virtual_router = ParseLenientAddress(virtual_text);
    const std::optional<uint32_t> real_router = ParseLenientAddress(real_text);
    config.virtual_router = virtual_router.value_or(0);
    if (!virtual_router || !real_router) return config;

    config.real_router = *real_router;
    config.own_address =
        ParseLenientAddress(CommonValue(file, arp_file::kAdapterKey)).value_or(NeighbourOf(*real_router));
    config.default_answer =
        UpperCase(CommonValue(file, arp_file::kDefaultArpKey).substr(0, kDefaultAnswerLength)).find("YES") !=
        std::string::npos;
    for (size_t index = 0; index < ArpDriverConfig::kMaxRanges; ++index) {
        const std::string text = file.Get(arp_file::kRanges, arp_file::RangeKey(index)).value_or("");
        if (const std::optional<ArpRange> range = ParseRange(text)) config.ranges.push_back(*range);
    }
    return config;
}

}  // namespace quorvane::agent
