#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane {

using PublicKeyDigest = std::array<uint8_t, 16>;

// A partner agent. The console names it; the agent adds what it knows of the partner's key.
struct VpnPartnerItem {
    static constexpr size_t kSize = 90;

    uint32_t address = 0;
    std::string name;    // up to 16 characters
    std::string vpn_id;  // up to 16 characters; the console sends 15 at most
    PublicKeyDigest key_digest{};
    uint32_t provider_mask = 0;
    bool valid = true;
    bool key_known = false;

    bool operator==(const VpnPartnerItem&) const = default;
};

void EncodeVpnPartnerItem(ByteWriter& out, const VpnPartnerItem& partner);
std::optional<VpnPartnerItem> DecodeVpnPartnerItem(ByteReader& in);

// An agent and its partners: the body of Request::LoadCryptProperties and of Reply::PublicKeyDigests.
struct CryptProperties {
    static constexpr size_t kHeadSize = 77;
    static constexpr size_t kMaxPartners = 500;

    std::string vpn_id;
    PublicKeyDigest key_digest{};  // reply only
    bool key_valid = false;        // reply only
    uint32_t address = 0;          // request only
    std::vector<VpnPartnerItem> partners;

    bool operator==(const CryptProperties&) const = default;
};

Bytes EncodeCryptPropertiesRequest(const CryptProperties& properties);
Bytes EncodePublicKeysReply(const CryptProperties& properties);
std::optional<CryptProperties> DecodeCryptProperties(ByteView body);

}  // namespace quorvane
