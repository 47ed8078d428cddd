#pragma once

#include <array>
#include <optional>
#include <vector>

#include "protocol/ip.h"

namespace quorvane {

constexpr size_t kNatNetworks = 4;
constexpr size_t kNatHostsPerNetwork = 256;  // a host index is the last octet of a global address
constexpr size_t kMaxNatDynamicRanges = 40;
constexpr size_t kMaxNatSingleRanges = 8;
constexpr uint16_t kMaxNatPriority = 14;

// A switch is on when it is not 0.
struct NatMainSettings {
    static constexpr size_t kSize = 54;
    uint16_t network_count = 0;
    uint16_t ageing = 0;  // idle leases and address pairs are released
    uint16_t idle_minutes = 0;
    uint16_t pass_untranslated = 0;  // a frame that no assignment covers passes unchanged
    uint16_t port_substitution = 0;  // a source port that is taken is replaced
    std::array<uint8_t, 12> spare{};
    std::array<IpNetwork, kNatNetworks> networks{};

    bool operator==(const NatMainSettings&) const = default;
};
void EncodeNatMainSettings(ByteWriter& out, const NatMainSettings& settings);
std::optional<NatMainSettings> DecodeNatMainSettings(ByteReader& in);

// Local addresses that lease their global ones from part of a global network.
struct NatDynamicRange {
    static constexpr size_t kSize = 16;
    uint32_t first_local = 0;
    uint32_t last_local = 0;
    uint16_t first_host = 0;
    uint16_t last_host = 0;
    uint16_t priority = 0;  // 1 to kMaxNatPriority; a higher one takes a lower one's lease
    uint8_t network = 0;
    uint8_t log = 0;

    bool operator==(const NatDynamicRange&) const = default;
};
void EncodeNatDynamicRange(ByteWriter& out, const NatDynamicRange& range);
std::optional<NatDynamicRange> DecodeNatDynamicRange(ByteReader& in);  // refuses a network number above 3

// Local addresses that share one global address; 0 stands for the dial-up address.
struct NatSingleRange {
    static constexpr size_t kSize = 12;
    uint32_t first_local = 0;
    uint32_t last_local = 0;
    uint32_t global = 0;

    bool operator==(const NatSingleRange&) const = default;
};
void EncodeNatSingleRange(ByteWriter& out, const NatSingleRange& range);
std::optional<NatSingleRange> DecodeNatSingleRange(ByteReader& in);

// Local addresses by network number and host index; 0 is no assignment.
using NatStaticTable = std::array<std::array<uint32_t, kNatHostsPerNetwork>, kNatNetworks>;

// A whole NAT strategy, as the driver loads it.
struct NatTableImage {
    static constexpr size_t kSize = 4890;
    NatMainSettings settings;
    NatStaticTable static_table{};
    std::vector<NatDynamicRange> dynamic_ranges;
    std::vector<NatSingleRange> single_ranges;

    bool operator==(const NatTableImage&) const = default;
};
void EncodeNatTableImage(ByteWriter& out, const NatTableImage& image);
std::optional<NatTableImage> DecodeNatTableImage(ByteReader& in);  // refuses more ranges than there is room for

struct NatAgentPorts {
    static constexpr size_t kSize = 8;
    uint32_t address = 0;
    uint16_t tcp_port = 0;
    uint16_t udp_port = 0;
};
void EncodeNatAgentPorts(ByteWriter& out, const NatAgentPorts& ports);
std::optional<NatAgentPorts> DecodeNatAgentPorts(ByteReader& in);

}  // namespace quorvane
