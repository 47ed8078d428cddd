#pragma once

#include <array>
#include <optional>

#include "protocol/fw_rule.h"

namespace quorvane {

constexpr size_t kMaxSpoofingNetworks = 64;

// A suspended firewall drops every frame it examines.
enum class FilterMode : uint16_t { Suspended = 0, Filtering = 1 };

// The driver's firewall parameter block, with its defaults. A switch is on when it is not 0.
struct FwParams {
    static constexpr size_t kSize = 24;
    uint16_t idle_seconds = 60;  // of dynamic rules
    uint16_t answer_rules = 1;
    uint16_t ftp_rules = 1;
    uint16_t rpc_rules = 1;
    uint16_t anti_spoofing = 0;
    uint32_t filter_address = 0;  // the agent's; the driver only keeps it
    uint16_t agent_tcp_port = 1500;
    uint16_t agent_udp_port = 1501;
    uint16_t default_action = kActionIgnore;
    uint16_t refuse_when_queue_full = 1;
    uint16_t spare = 0;

    bool operator==(const FwParams&) const = default;
};
void EncodeFwParams(ByteWriter& out, const FwParams& params);
std::optional<FwParams> DecodeFwParams(ByteReader& in);

// The defence against connection floods. Logging and alerting are the agent's business.
struct HalfOpenSettings {
    static constexpr size_t kSize = 22;
    uint16_t enabled = 0;
    uint16_t log_resets = 0;
    uint16_t alert_resets = 0;
    uint16_t probe_age = 30;  // seconds
    std::array<uint8_t, 14> spare{};

    bool operator==(const HalfOpenSettings&) const = default;
};
void EncodeHalfOpenSettings(ByteWriter& out, const HalfOpenSettings& settings);
std::optional<HalfOpenSettings> DecodeHalfOpenSettings(ByteReader& in);

struct FwCounters {
    static constexpr size_t kSize = 36;
    struct Frames {
        uint32_t examined = 0;
        uint32_t passed = 0;
        uint32_t refused = 0;  // for want of an event record
        uint32_t dropped = 0;

        bool operator==(const Frames&) const = default;
    };
    Frames outbound;
    Frames inbound;
    uint32_t dynamic_rules_not_made = 0;

    bool operator==(const FwCounters&) const = default;
};
void EncodeFwCounters(ByteWriter& out, const FwCounters& counters);
std::optional<FwCounters> DecodeFwCounters(ByteReader& in);

}  // namespace quorvane
