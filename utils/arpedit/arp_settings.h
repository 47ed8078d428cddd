#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/arp_records.h"

namespace quorvane::arpedit {

constexpr size_t kMostRanges = ArpDriverConfig::kMaxRanges;

struct AddressRange {
    uint32_t start = 0;
    uint32_t end = 0;
    bool excluded = false;

    bool operator==(const AddressRange&) const = default;
};

// The ARP processor's settings. An address that cannot be read is 0.
struct ArpSettings {
    uint32_t adapter = 0;  // never written: without it in the file, the agent works it out
    uint32_t default_gateway = 0;
    uint32_t router = 0;
    bool default_arp = false;
    std::vector<AddressRange> ranges;
};

// Four numbers from 0 to 255, parted by full stops or blanks; whatever follows them is ignored. Otherwise 0.
uint32_t StringToIPAddress(std::string_view text);

// A missing file gives the defaults; none means that it cannot be read.
std::optional<ArpSettings> ReadARPProcessorINIFile(const std::filesystem::path& path);

// Keeps the file's other keys.
[[nodiscard]] bool WriteARPProcessorINIFile(const std::filesystem::path& path, const ArpSettings& settings);

}  // namespace quorvane::arpedit
