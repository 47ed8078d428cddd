#pragma once

#include <optional>
#include <vector>

#include "protocol/ip.h"

namespace quorvane {

struct ArpRange {
    static constexpr size_t kSize = 12;
    uint32_t first = 0;
    uint32_t last = 0;
    bool answer = false;

    bool operator==(const ArpRange&) const = default;
};

// The ARP processor's settings. The driver lets no ARP frame through before it has a configured block.
struct ArpDriverConfig {
    static constexpr size_t kMaxRanges = 256;
    static constexpr size_t kSize = 24 + kMaxRanges * ArpRange::kSize;
    uint32_t virtual_router = 0;  // this machine's default gateway
    uint32_t real_router = 0;
    uint32_t own_address = 0;  // as the real router knows this machine
    bool configured = false;
    bool default_answer = false;  // for addresses outside every range
    std::vector<ArpRange> ranges;

    bool operator==(const ArpDriverConfig&) const = default;
};
void EncodeArpDriverConfig(ByteWriter& out, const ArpDriverConfig& config);
std::optional<ArpDriverConfig> DecodeArpDriverConfig(ByteReader& in);  // refuses more than kMaxRanges

enum class ArpRewrite : uint32_t {
    ReplyClaimsAskedAddress = 1,
    SenderBecameVirtualRouter = 2,
    RequestAsksForThisMachine = 3,
    RequestAsksForRealRouter = 4,
    TargetBecameLocalAddress = 5,
    SenderBecameOwnAddress = 6,
};

// The addresses are those before the rewrite.
struct ArpLogEntry {
    static constexpr size_t kSize = 28;
    ArpRewrite kind{};
    uint32_t sender = 0;
    uint32_t target = 0;
    uint32_t written = 0;
    MacAddress sender_hardware{};
    MacAddress target_hardware{};

    bool operator==(const ArpLogEntry&) const = default;
};

struct ArpFrameLog {
    static constexpr size_t kMaxEntries = 20;
    static constexpr size_t kSize = 4 + kMaxEntries * ArpLogEntry::kSize;
    uint32_t rewrites = 0;             // since the last read
    std::vector<ArpLogEntry> entries;  // the first kMaxEntries of them
};
void EncodeArpFrameLog(ByteWriter& out, const ArpFrameLog& log);
std::optional<ArpFrameLog> DecodeArpFrameLog(ByteReader& in);

}  // namespace quorvane
