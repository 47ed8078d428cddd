#include "agent/vpn/crypt_file.h"

#include "agent/core/installed_file.h"
#include "agent/firewall/strategy_files.h"
#include "common/idea.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

constexpr uint8_t kFormat = 1;
constexpr uint16_t kVersion = 0x220;
constexpr size_t kTextSize = 16;
constexpr size_t kDigestSize = std::tuple_size_v<PublicKeyDigest>;
constexpr size_t kGapAfterCount = 10;
constexpr size_t kGapAfterTime = 8;
constexpr size_t kGapAfterVpnId = 4;
constexpr size_t kHeaderReserved = 67;
constexpr size_t kPartnerReserved = 32;

Bytes PassPhrase(uint32_t written) {
    return ByteWriter().U32(written).Take();
}

Bytes EncipheredId(std::string_view vpn_id, uint32_t written) {
    Bytes field = ByteWriter().FullText(vpn_id, kTextSize).Take();
    Common_Encod(PassPhrase(written), field);
    return field;
}

std::string DecipheredId(ByteReader& in, uint32_t written) {
    auto field = in.Array<kTextSize>();
    Common_Decod(PassPhrase(written), field);
    return ByteReader(field).Text(kTextSize);
}

}  // namespace

Bytes EncodeCryptFile(const CryptFile& file) {
    const CryptProperties& own = file.properties;
    ByteWriter out;
    out.U8(0).U8(kFormat).U16(kVersion).U16(static_cast<uint16_t>(own.partners.size())).Zeros(kGapAfterCount);
    out.U32(file.written).Zeros(kGapAfterTime).U32(file.manager);
    out.Append(EncipheredId(own.vpn_id, file.written)).Zeros(kGapAfterVpnId);
    out.U32(own.address).Append(own.key_digest).U8(own.key_valid).Zeros(kHeaderReserved);
    for (const VpnPartnerItem& partner : own.partners) {
        out.U32(partner.address).FullText(partner.name, kTextSize).Append(EncipheredId(partner.vpn_id, file.written));
        out.Append(partner.key_digest).U32(partner.provider_mask).U8(partner.valid).U8(partner.key_known);
        out.Zeros(kPartnerReserved);
    }
    return out.Take();
}

std::optional<CryptFile> DecodeCryptFile(ByteView bytes) {
    ByteReader in(bytes);
    CryptFile file;
    CryptProperties& own = file.properties;
    in.Skip(2 * sizeof(uint8_t) + sizeof kVersion);
    const size_t count = in.U16();
    if (count > CryptProperties::kMaxPartners) in.Fail();
    in.Skip(kGapAfterCount);
    file.written = in.U32();
    in.Skip(kGapAfterTime);
    file.manager = in.U32();
    own.vpn_id = DecipheredId(in, file.written);
    in.Skip(kGapAfterVpnId);
    own.address = in.U32();
    own.key_digest = in.Array<kDigestSize>();
    own.key_valid = in.U8() != 0;
    in.Skip(kHeaderReserved);
    while (in.Ok() && own.partners.size() < count) {
        own.partners.push_back({.address = in.U32(),
                                .name = in.Text(kTextSize),
                                .vpn_id = DecipheredId(in, file.written),
                                .key_digest = in.Array<kDigestSize>(),
                                .provider_mask = in.U32(),
                                .valid = (in.U8() & 1) != 0,
                                .key_known = in.U8() != 0});
        in.Skip(kPartnerReserved);
    }
    return IfWhole(in, std::move(file));
}

std::optional<CryptFile> ReadCryptFile() {
    const std::optional<Bytes> bytes = ReadFile(InstalledFile(kCryptPropertiesFile));
    return bytes ? DecodeCryptFile(*bytes) : std::nullopt;
}

}  // namespace quorvane::agent
