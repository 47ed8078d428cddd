#pragma once

#include <array>
#include <optional>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane {

enum class Direction : uint32_t {
    Outbound = 1,     // from TCP/IP towards the card
    Inbound = 2,      // from the card
    Deciphered = 3,   // inbound, out of a VPN tunnel
    HalfOpen = 0xFF,  // no frame: the event record is a report of the half-open tracker
};

// Bits of FrameInfo::flags.
constexpr uint8_t kFramePortsValid = 1;
constexpr uint8_t kFrameAgentTraffic = 2;

// The summary of a frame that all facilities work from.
struct FrameInfo {
    static constexpr size_t kSize = 38;
    uint32_t source = 0;
    uint32_t destination = 0;
    uint32_t time = 0;  // the driver's seconds counter
    uint16_t source_port = 0;
    uint16_t destination_port = 0;
    uint16_t total_length = 0;
    uint16_t protocol = 0;
    Direction direction{};
    uint8_t link_header_length = 0;
    uint8_t ip_header_length = 0;
    uint8_t payload_offset = 0;  // from the start of the IP header
    uint8_t flags = 0;
    uint8_t tcp_flags = 0;
    uint8_t tag = 0;  // follows one frame through the traces; never 0

    bool PortsValid() const { return (flags & kFramePortsValid) != 0; }
    bool IsAgentTraffic() const { return (flags & kFrameAgentTraffic) != 0; }
    bool operator==(const FrameInfo&) const = default;
};

// Bits of FwEventRecord::reason: why no rule matched.
constexpr uint16_t kReasonProtocol = 0x0004;
constexpr uint16_t kReasonSource = 0x0008;
constexpr uint16_t kReasonDestination = 0x0010;
constexpr uint16_t kReasonSourcePort = 0x0020;
constexpr uint16_t kReasonDestinationPort = 0x0040;
constexpr uint16_t kReasonTimeWindow = 0x0080;
constexpr uint16_t kReasonSpoofed = 0x0100;
constexpr uint16_t kReasonWeekday = 0x0200;

// FwEventRecord::reason in a report of the half-open tracker.
constexpr uint16_t kHalfOpenSyn = 0x1000;
constexpr uint16_t kHalfOpenSynAck = 0x2000;
constexpr uint16_t kHalfOpenEstablished = 0x4000;
constexpr uint16_t kHalfOpenReset = 0x8000;

// FwEventRecord::type in a report on a dynamic rule.
constexpr uint8_t kDynamicRuleMade = 68;
constexpr uint8_t kDynamicRuleExpired = 51;

// One examined frame, one dynamic rule made or expired, or one step of a TCP handshake.
struct FwEventRecord {
    static constexpr size_t kSize = 110;
    static constexpr size_t kPayloadSize = 64;
    FrameInfo frame;
    uint8_t type = 0;  // the ICMP type, or kDynamicRule...
    uint8_t icmp_code = 0;
    uint16_t action = 0;
    uint16_t rule_id = 0;  // the rule that the matched one is tied to, or the dynamic rule just made
    uint16_t reason = 0;
    std::array<uint8_t, kPayloadSize> payload{};  // what follows the transport header, filled up with zeros

    bool IsHalfOpenReport() const { return frame.direction == Direction::HalfOpen; }
    bool IsFrame() const { return !IsHalfOpenReport() && frame.total_length != 0; }
    bool IsRuleReport() const { return !IsHalfOpenReport() && frame.total_length == 0; }
    // A frame that the driver refused as forged before any rule.
    bool IsForged() const { return IsFrame() && (reason & kReasonSpoofed) != 0; }
    bool operator==(const FwEventRecord&) const = default;
};
void EncodeFwEventRecord(ByteWriter& out, const FwEventRecord& record);
std::optional<FwEventRecord> DecodeFwEventRecord(ByteReader& in);

struct FwEventBuffer {
    static constexpr size_t kMaxRecords = 280;
    static constexpr size_t kSize = 14 + kMaxRecords * FwEventRecord::kSize;
    uint16_t dynamic_rules = 0;
    uint16_t temporary_rules = 0;
    uint16_t strategy_rules = 0;
    uint16_t half_open_records = 0;
    uint32_t local_address = 0;          // of the filtered card; 0 while it has none
    std::vector<FwEventRecord> records;  // oldest first
};
void EncodeFwEventBuffer(ByteWriter& out, const FwEventBuffer& buffer);
std::optional<FwEventBuffer> DecodeFwEventBuffer(ByteReader& in);

// The input that asks the driver for at most `wanted` records.
Bytes FwEventRequest(uint16_t wanted = FwEventBuffer::kMaxRecords);

}  // namespace quorvane
