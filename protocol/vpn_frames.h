#pragma once

#include <optional>

#include "protocol/fw_rule.h"

// What the agent and the driver exchange for the VPN. Both directions are rows of records without a count; decoded
// datagrams are views into the bytes that were read.
namespace quorvane {

constexpr size_t kMaxVpnDatagram = 5120;
constexpr size_t kVpnDescriptorSize = 32;
constexpr size_t kVpnFrameHeadSize = 8;
constexpr size_t kVpnExchangeSize = kVpnDescriptorSize + kMaxVpnDatagram;  // what one exchange holds at least

struct VpnDescriptor {
    RuleEncryption encryption;
    uint16_t source_port = 0;  // 0 for a protocol without ports
    uint16_t destination_port = 0;

    bool operator==(const VpnDescriptor&) const = default;
};

// From the driver: an outgoing datagram, from its IP header on, that a rule wants enciphered.
struct DivertedDatagram {
    VpnDescriptor descriptor;
    ByteView datagram;
};
void EncodeDivertedDatagram(ByteWriter& out, const DivertedDatagram& diverted);
std::optional<DivertedDatagram> DecodeDivertedDatagram(ByteReader& in);

// To the driver: a deciphered datagram, to be received as if from the card.
void EncodeVpnFrameRecord(ByteWriter& out, const ByteView& datagram);
std::optional<ByteView> DecodeVpnFrameRecord(ByteReader& in);

}  // namespace quorvane
