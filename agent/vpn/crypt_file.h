#pragma once

#include <optional>

#include "protocol/vpn_messages.h"

namespace quorvane::agent {

// "CRProp.flc": the agent's own VPN ID and address, its partners, and the digests of the keys that it holds.
struct CryptFile {
    uint32_t written = 0;  // also the pass phrase that hides the VPN IDs from a casual look
    uint32_t manager = 0;
    CryptProperties properties;

    bool operator==(const CryptFile&) const = default;
};

Bytes EncodeCryptFile(const CryptFile& file);
std::optional<CryptFile> DecodeCryptFile(ByteView bytes);

// The one in force; none while the strategy encrypts nothing.
std::optional<CryptFile> ReadCryptFile();

}  // namespace quorvane::agent
