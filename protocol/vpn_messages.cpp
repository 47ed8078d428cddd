#include "protocol/vpn_messages.h"

#include "protocol/list_message.h"
#include "protocol/record_codec.h"

namespace quorvane {
namespace {

constexpr size_t kTextSize = 16;
constexpr size_t kDigestSize = std::tuple_size_v<PublicKeyDigest>;
constexpr size_t kPartnerReserved = 32;
constexpr size_t kHeadGap = 4;
constexpr size_t kHeadReserved = 32;

Bytes EncodeBody(const CryptProperties& properties, uint16_t announced_item_size) {
    ByteWriter out;
    out.FullText(properties.vpn_id, kTextSize).U16(static_cast<uint16_t>(properties.partners.size()));
    out.Zeros(kHeadGap).U16(announced_item_size).Append(properties.key_digest).U8(properties.key_valid);
    out.BigU32(properties.address).Zeros(kHeadReserved);
    for (const VpnPartnerItem& partner : properties.partners) EncodeVpnPartnerItem(out, partner);
    return out.Take();
}

}  // namespace

void EncodeVpnPartnerItem(ByteWriter& out, const VpnPartnerItem& partner) {
    out.BigU32(partner.address).FullText(partner.name, kTextSize).FullText(partner.vpn_id, kTextSize);
    out.Append(partner.key_digest).U32(partner.provider_mask).U8(partner.valid).U8(partner.key_known);
    out.Zeros(kPartnerReserved);
}

std::optional<VpnPartnerItem> DecodeVpnPartnerItem(ByteReader& in) {
    VpnPartnerItem partner{.address = in.BigU32(),
                           .name = in.Text(kTextSize),
                           .vpn_id = in.Text(kTextSize),
                           .key_digest = in.Array<kDigestSize>(),
                           .provider_mask = in.U32(),
                           .valid = (in.U8() & 1) != 0,
                           .key_known = in.U8() != 0};
    in.Skip(kPartnerReserved);
    return IfWhole(in, partner);
}

Bytes EncodeCryptPropertiesRequest(const CryptProperties& properties) {
    return EncodeBody(properties, VpnPartnerItem::kSize);
}

Bytes EncodePublicKeysReply(const CryptProperties& properties) {
    return EncodeBody(properties, 0);
}

std::optional<CryptProperties> DecodeCryptProperties(ByteView body) {
    ByteReader in(body);
    CryptProperties properties{.vpn_id = in.Text(kTextSize)};
    const size_t count = in.U16();
    in.Skip(kHeadGap + sizeof(uint16_t));
    properties.key_digest = in.Array<kDigestSize>();
    properties.key_valid = in.U8() != 0;
    properties.address = in.BigU32();
    in.Skip(kHeadReserved);
    auto partners = DecodeRecords(in, count, DecodeVpnPartnerItem);
    if (!in.Ok() || !partners) return std::nullopt;
    properties.partners = std::move(*partners);
    return properties;
}

}  // namespace quorvane
