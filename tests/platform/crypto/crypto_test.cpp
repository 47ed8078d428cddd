#include <gmock/gmock.h>

#include "common/md5.h"
#include "platform/crypto/exchange_keys.h"
#include "protocol/byte_writer.h"
#include "protocol/hex_text.h"

namespace quorvane::crypto {
namespace {

using testing::StartsWith;

Bytes Changed(Bytes blob, size_t offset, uint8_t value) {
    blob.at(offset) = value;
    return blob;
}

TEST(SessionKey, Rc4StartsItsKeyStreamAnewForEveryMessage) {
    const Md5Digest digest = Get_Digest(ByteWriter().BigU32(0x34000000).FullText("site-a", 16).View());
    SessionKey key = SessionKey::Derive(Cipher::Rc4, digest).value();
    const Bytes plain(4, 0xC3);
    EXPECT_EQ(HexText(key.Encrypt(plain).value()), "FE03EAF3");
    EXPECT_EQ(HexText(key.Encrypt(plain, {1, 2, 3}).value()), "FE03EAF3");
    EXPECT_EQ(key.Decrypt(Bytes{0xFE, 0x03, 0xEA, 0xF3}), plain);
}

TEST(SessionKey, Rc2HasFortyBitsChainsItsBlocksAndChecksItsPadding) {
    SessionKey key = SessionKey::FromSecret(Cipher::Rc2, {1, 2, 3, 4, 5}).value();
    const Bytes zeros(16);
    const Bytes enciphered = key.Encrypt(zeros).value();
    EXPECT_THAT(HexText(enciphered), StartsWith("554A94182D54105E"));
    EXPECT_EQ(enciphered.size(), 24);
    EXPECT_EQ(key.Encrypt(Bytes(7))->size(), 8);
    EXPECT_EQ(key.Decrypt(enciphered, {9}), Changed(zeros, 0, 9));

    for (const size_t size : {0, 16, 23}) EXPECT_FALSE(key.Decrypt(ByteView(enciphered).first(size))) << size;
    EXPECT_EQ(key.Decrypt(enciphered), zeros);
    EXPECT_EQ(key.Encrypt(zeros), enciphered);
}

TEST(ExchangeKeys, OnlyThePairsOwnerOpensASessionKey) {
    const KeyPair owner = KeyPair::Generate().value();
    const KeyPair other = KeyPair::Generate().value();
    const PublicKey key = PublicKey::Import(owner.PublicKeyBlob()).value();
    for (const auto& [cipher, head] :
         {std::pair{Cipher::Rc2, "010200000266000000A40000"}, {Cipher::Rc4, "010200000168000000A40000"}}) {
        const SessionKey sent = SessionKey::Generate(cipher).value();
        const Bytes blob = key.ExportSessionKey(sent).value();
        EXPECT_THAT(HexText(blob), StartsWith(head));
        EXPECT_EQ(blob.size(), 76);

        const SessionKey received = owner.ImportSessionKey(blob).value();
        EXPECT_EQ(received.Secret(), sent.Secret());
        EXPECT_EQ(received.Algorithm(), cipher);
        EXPECT_FALSE(other.ImportSessionKey(blob));
        EXPECT_FALSE(owner.ImportSessionKey(ByteView(blob).first(75)));
        for (const size_t field : {0, 1, 4, 9}) EXPECT_FALSE(owner.ImportSessionKey(Changed(blob, field, 7))) << field;
    }
}

TEST(ExchangeKeys, EveryFieldOfAPublicKeyIsChecked) {
    const Bytes blob = KeyPair::Generate()->PublicKeyBlob();
    EXPECT_THAT(HexText(blob), StartsWith("0602000000A40000525341310002000001000100"));
    EXPECT_EQ(blob.size(), 84);
    for (const size_t field : {0, 1, 5, 11, 13, 16, 18, 20, 83}) {
        EXPECT_FALSE(PublicKey::Import(Changed(blob, field, 0))) << field;
    }
    for (const size_t size : {0, 19, 83}) EXPECT_FALSE(PublicKey::Import(ByteView(blob).first(size))) << size;

    const auto of_bits = [&](uint32_t bits) {
        ByteWriter out;
        return PublicKey::Import(
            out.Append(ByteView(blob).first(12)).U32(bits).U32(3).Append(Bytes(bits / 8, 0xFF)).View());
    };
    EXPECT_FALSE(of_bits(504));
    EXPECT_FALSE(of_bits(2056));
    EXPECT_EQ(of_bits(2048).value().ExportSessionKey(SessionKey::Generate(Cipher::Rc4).value())->size(), 12 + 256);
}

}  // namespace
}  // namespace quorvane::crypto
