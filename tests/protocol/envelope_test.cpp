#include "protocol/envelope.h"

#include <gmock/gmock.h>

#include "platform/text.h"
#include "protocol/hex_text.h"
#include "protocol/tlv.h"

namespace quorvane {
namespace {

constexpr std::string_view kKey = "90517396";
constexpr uint32_t kNow = 0x34000000;

Message LogIn() {
    return {{.request_id = 1, .record_id = 1, .version = kConsoleVersion}, ByteWriter().U32(0x40000000).Take()};
}

TEST(Envelope, SealsALogInToTheKnownBytesAndOpensIt) {
    const Bytes frame = SealAgentFrame(LogIn(), kKey, kNow).value();
    EXPECT_EQ(
        LowerCase(HexText(frame)),
        "474d5651000000340100ffff0100040000b8b2a9e552d004d79b6678ab713758e83cd45dab713758e83cd45d84e23c99bca79f74");
    const OpenedMessage opened = UnsealMessageBySlot(frame, kKey, kManagerSlot);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.message.header.version, kConsoleVersion);
    EXPECT_EQ(opened.message.body, LogIn().body);
}

TEST(Envelope, ARefusedFrameYieldsItsReplyCodeAndNoContents) {
    const Bytes good = SealAgentFrame(LogIn(), kKey, kNow).value();
    Bytes damaged = good;
    damaged.back() ^= 1;
    ByteWriter oversized;
    EncodeMessageHeader(oversized, {.emblem = GetEmblemBySlot(kManagerSlot), .request_id = 1, .data_len = 65504});
    oversized.Zeros(65504);

    const std::pair<OpenedMessage, uint16_t> cases[] = {
        {UnsealMessageBySlot(good, "wrongkey", kManagerSlot), 4},
        {UnsealMessageBySlot(damaged, kKey, kManagerSlot), 4},
        {UnsealClientFrame(good, kKey), 11},
        {UnsealMessageBySlot(std::span(good).first(50), kKey, kManagerSlot), 12},
        {UnsealMessageBySlot(oversized.View(), kKey, kManagerSlot), 12},
    };
    for (const auto& [opened, reply] : cases) {
        EXPECT_FALSE(opened);
        EXPECT_EQ(opened.message.header.sync_code, reply);
        EXPECT_EQ(opened.message.header.request_id, 1);
        EXPECT_TRUE(opened.message.body.empty());
    }
    EXPECT_FALSE(SealAgentFrame({.body = Bytes(kMaxLargeBodySize + 1)}, kKey, kNow));
}

TEST(Envelope, AlertsAndTheWrongKeyReplyOpenUnderAnyKey) {
    const Message alert{{.sync_code = kAlertFrameCode, .record_id = kAlertFrameCode}, Bytes(80, 7)};
    for (const Message& message : {alert, Message{{.sync_code = 4}}}) {
        const OpenedMessage opened =
            UnsealMessageBySlot(SealAgentFrame(message, kKey, kNow).value(), "otherkey", kManagerSlot);
        EXPECT_TRUE(opened);
        EXPECT_FALSE(opened.message.header.IsRequest());
    }
}

TEST(Tlv, WritesBigEndianItemsAndReadsThemBack) {
    const Bytes message =
        TlvWriter().U32(13, 0x01020304).U16(2, 5).String(8, AsBytes("ab")).TlvPutHeader(TlvCode::PublicKey).value();
    EXPECT_EQ(HexText(message), "C3C3C3C3C3C3C302001E0D01000401020304020200020005080300026162");
    ByteReader in(message);
    EXPECT_EQ(TlvGetHeader(in), TlvCode::PublicKey);
    EXPECT_EQ(TlvExpect(in, 13, TlvType::U32).Number(), 0x01020304U);
    EXPECT_EQ(TlvExpect(in, 2, TlvType::U16).Number(), 5U);
    EXPECT_TRUE(in.Ok());
    TlvExpect(in, 9, TlvType::String);
    EXPECT_FALSE(in.Ok());
}

TEST(Tlv, RefusesWhatDoesNotAddUp) {
    for (const Bytes& item : {Bytes{1, 1, 0, 2, 0, 0}, Bytes{1, 3, 0, 3, 0, 0}, Bytes{1, 3, 0}, Bytes{}}) {
        ByteReader in(item);
        EXPECT_FALSE(TlvGetElement(in)) << HexText(item);
    }
    Bytes longer = BuildTlvMessage(TlvCode::PublicKey, {}).value();
    longer.push_back(0);
    ByteReader in(longer);
    EXPECT_FALSE(TlvGetHeader(in));
    EXPECT_FALSE(TlvWriter().String(1, Bytes(kMaxTlvMessageSize - 13)).TlvPutHeader(TlvCode::ComplexStrategy));
}

}  // namespace
}  // namespace quorvane
