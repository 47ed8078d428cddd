#pragma once

#include <array>
#include <optional>

#include "platform/bytes.h"

// The control messages that VPN partners send each other. What is decoded holds views into the message. An encoder
// gives none for contents beyond the size of a control message.
namespace quorvane {

using AssociationId = std::array<uint8_t, 16>;

// One datagram of a tunnel, as IP protocol 50.
struct EncipheredFrame {
    AssociationId association{};
    uint32_t key_number = 0;
    uint32_t sender = 0;  // its own VPN address
    uint32_t algorithm = 0;
    std::array<uint8_t, 8> vector{};
    ByteView session_key;  // under the receiver's public key; most messages go without
    ByteView datagram;
};
std::optional<Bytes> EncodeEncipheredFrame(const EncipheredFrame& frame);
std::optional<EncipheredFrame> DecodeEncipheredFrame(ByteView message);

// An agent's announcement of its public key, by UDP.
struct PartnerResolution {
    uint32_t key_time = 0;
    uint32_t sender = 0;  // its own VPN address
    ByteView enciphered;  // a PublicKeyMessage, under the key time and the sender's VPN ID
};
std::optional<Bytes> EncodePartnerResolution(const PartnerResolution& resolution);
std::optional<PartnerResolution> DecodePartnerResolution(ByteView message);

struct PublicKeyMessage {
    uint32_t provider_mask = 0;
    ByteView blob;
};
std::optional<Bytes> EncodePublicKeyMessage(const PublicKeyMessage& key);
std::optional<PublicKeyMessage> DecodePublicKeyMessage(ByteView message);

}  // namespace quorvane
