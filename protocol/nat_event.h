#pragma once

#include <optional>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane {

struct NatCounters {
    static constexpr size_t kSize = 56;
    struct Frames {
        uint32_t examined = 0;
        uint32_t passed = 0;  // translated or not
        uint32_t dropped = 0;
        uint32_t translated = 0;
        uint32_t failed = 0;

        bool operator==(const Frames&) const = default;
    };
    Frames outbound;
    Frames inbound;
    uint32_t leases_in_use = 0;
    uint32_t leases_taken_over = 0;
    uint32_t leases_expired = 0;
    uint32_t leases_granted = 0;

    bool operator==(const NatCounters&) const = default;
};
void EncodeNatCounters(ByteWriter& out, const NatCounters& counters);
std::optional<NatCounters> DecodeNatCounters(ByteReader& in);

enum class NatEventType : uint8_t {
    SourceTranslated = 3,  // first: local, second: global
    OutboundIcmpError = 5,
    DestinationTranslated = 10,  // first: global, second: local
    FragmentHeld = 12,           // first: source, second: destination
    FragmentReleased = 13,
    InboundIcmpError = 14,
    NoLease = 16,         // first: the local address
    LeaseTakenOver = 17,  // first: the local address that lost it, second: the one that got it
    FtpPortRewritten = 20,
    FtpPassiveRewritten = 21,
};

enum class NatKind : uint8_t { None = 0, Static = 1, Dynamic = 2, SingleAddress = 4 };

// NatEventRecord::protocol_code; any other protocol stands as its number.
constexpr uint16_t kNatCodeIcmp = 1;
constexpr uint16_t kNatCodeUdp = 2;
constexpr uint16_t kNatCodeTcp = 4;
constexpr uint16_t kNatCodeIcmpError = 8;

struct NatEventRecord {
    static constexpr size_t kSize = 20;
    uint32_t first_address = 0;
    uint16_t first_port = 0;
    uint32_t second_address = 0;
    uint16_t second_port = 0;
    uint16_t total_length = 0;
    uint16_t protocol_code = 0;
    NatEventType type{};
    NatKind kind = NatKind::None;
    uint8_t tag = 0;

    bool operator==(const NatEventRecord&) const = default;
};
void EncodeNatEventRecord(ByteWriter& out, const NatEventRecord& record);
std::optional<NatEventRecord> DecodeNatEventRecord(ByteReader& in);

struct NatEventBuffer {
    static constexpr size_t kMaxRecords = 1024;
    static constexpr size_t kSize = 24 + kMaxRecords * NatEventRecord::kSize;
    uint32_t leases = 0;
    uint32_t address_pairs = 0;
    uint32_t port_entries = 0;
    uint32_t sequence_deltas = 0;
    uint32_t held_fragments = 0;
    std::vector<NatEventRecord> records;  // oldest first
};
void EncodeNatEventBuffer(ByteWriter& out, const NatEventBuffer& buffer);
std::optional<NatEventBuffer> DecodeNatEventBuffer(ByteReader& in);

// The input that asks the driver for at most `wanted` records.
Bytes NatEventRequest(uint32_t wanted = NatEventBuffer::kMaxRecords);

}  // namespace quorvane
