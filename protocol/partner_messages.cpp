#include "protocol/partner_messages.h"

#include "protocol/record_codec.h"
#include "protocol/tlv.h"

namespace quorvane {
namespace {

enum Item : uint8_t {
    kPublicKeyBlob = 3,
    kInitVector = 6,
    kDatagram = 8,
    kAlgorithm = 9,
    kAnnouncer = 10,
    kProviderMask = 11,
    kEncipheredKey = 12,
    kKeyNumber = 13,
    kSender = 14,
    kSessionKey = 16,
    kAssociationId = 19,
};

// A reader at the first item, which has failed if the message is another.
ByteReader ItemsOf(ByteView message, TlvCode code) {
    ByteReader in(message);
    if (TlvGetHeader(in) != code) in.Fail();
    return in;
}

uint32_t ExpectNumber(ByteReader& in, Item id) {
    return TlvExpect(in, id, TlvType::U32).Number();
}

ByteView ExpectBytes(ByteReader& in, Item id) {
    return TlvExpect(in, id, TlvType::String).value;
}

bool IsNext(ByteReader in, Item id) {
    return in.U8() == id;
}

}  // namespace

std::optional<Bytes> EncodeEncipheredFrame(const EncipheredFrame& frame) {
    TlvWriter out;
    out.String(kAssociationId, frame.association).U32(kKeyNumber, frame.key_number).U32(kSender, frame.sender);
    out.U32(kAlgorithm, frame.algorithm).String(kInitVector, frame.vector);
    if (!frame.session_key.empty()) out.String(kSessionKey, frame.session_key);
    return out.String(kDatagram, frame.datagram).TlvPutHeader(TlvCode::EncipheredFrame);
}

std::optional<EncipheredFrame> DecodeEncipheredFrame(ByteView message) {
    ByteReader in = ItemsOf(message, TlvCode::EncipheredFrame);
    ByteReader id(ExpectBytes(in, kAssociationId));  // it may be longer
    EncipheredFrame frame{.association = id.Array<std::tuple_size_v<AssociationId>>(),
                          .key_number = ExpectNumber(in, kKeyNumber),
                          .sender = ExpectNumber(in, kSender),
                          .algorithm = ExpectNumber(in, kAlgorithm)};
    const ByteView vector = ExpectBytes(in, kInitVector);
    if (!id.Ok() || vector.size() != frame.vector.size()) return std::nullopt;
    std::ranges::copy(vector, frame.vector.begin());
    if (IsNext(in, kSessionKey)) frame.session_key = ExpectBytes(in, kSessionKey);
    frame.datagram = ExpectBytes(in, kDatagram);
    return IfWhole(in, frame);
}

std::optional<Bytes> EncodePartnerResolution(const PartnerResolution& resolution) {
    TlvWriter out;
    out.U32(kKeyNumber, resolution.key_time).U32(kAnnouncer, resolution.sender);
    return out.String(kEncipheredKey, resolution.enciphered).TlvPutHeader(TlvCode::PartnerResolution);
}

std::optional<PartnerResolution> DecodePartnerResolution(ByteView message) {
    ByteReader in = ItemsOf(message, TlvCode::PartnerResolution);
    return IfWhole(in, PartnerResolution{.key_time = ExpectNumber(in, kKeyNumber),
                                         .sender = ExpectNumber(in, kAnnouncer),
                                         .enciphered = ExpectBytes(in, kEncipheredKey)});
}

std::optional<Bytes> EncodePublicKeyMessage(const PublicKeyMessage& key) {
    TlvWriter out;
    return out.U32(kProviderMask, key.provider_mask).String(kPublicKeyBlob, key.blob).TlvPutHeader(TlvCode::PublicKey);
}

std::optional<PublicKeyMessage> DecodePublicKeyMessage(ByteView message) {
    ByteReader in = ItemsOf(message, TlvCode::PublicKey);
    return IfWhole(in, PublicKeyMessage{.provider_mask = ExpectNumber(in, kProviderMask),
                                        .blob = ExpectBytes(in, kPublicKeyBlob)});
}

}  // namespace quorvane
