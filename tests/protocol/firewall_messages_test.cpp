// Console and agent share these codecs, so a slip in both directions would go unnoticed between them. Here the fields
// are looked for at their offsets.

#include <gmock/gmock.h>

#include "protocol/complex_filter.h"
#include "protocol/counters_messages.h"
#include "protocol/nat_messages.h"
#include "protocol/property_messages.h"
#include "protocol/record_codec.h"
#include "protocol/rule_messages.h"
#include "protocol/statistics_messages.h"
#include "protocol/vpn_messages.h"

namespace quorvane {
namespace {

using testing::ElementsAre;
using testing::SizeIs;

std::vector<uint16_t> Words(ByteView bytes, size_t offset, size_t count) {
    ByteReader in(bytes.subspan(offset));
    std::vector<uint16_t> words(count);
    for (uint16_t& word : words) word = in.U16();
    return words;
}

void ExpectWords(ByteView bytes, size_t size, std::initializer_list<std::pair<size_t, uint16_t>> words) {
    ASSERT_EQ(bytes.size(), size);
    for (const auto& [offset, value] : words) EXPECT_EQ(Words(bytes, offset, 1)[0], value) << "at " << offset;
}

TEST(RuleMessages, AreCutToFitAFrame) {
    const std::vector<Bytes> plain = EncodeFilterMessages({"FourteenLetters", 7, 8}, std::vector<AgentRule>(200));
    ASSERT_THAT(plain, ElementsAre(SizeIs(4036), SizeIs(4036), SizeIs(1230)));
    EXPECT_EQ(AsText(plain[1]).substr(0, 14), "FourteenLetter");
    EXPECT_THAT(Words(plain[1], 14, 10), ElementsAre(7, 0, 8, 0, 0, 0, 200, 87, 173, 0));
    EXPECT_THAT(EncodeFilterMessages({}, {}), SizeIs(0));
    ExpectWords(EncodeTempRuleMessage({.action = 4}, 10), 80, {{26, 1}, {30, 0}, {32, 10}, {34 + 38, 4}, {34 + 44, 1}});

    const AgentAuthRule user{
        .user = "ab", .method = 1, .update_counter = 2, .password_count = 3, .challenge = "c", .password_data = {4}};
    const std::vector<Bytes> users = EncodeAuthFilterMessages({}, std::vector(19, user));
    ASSERT_THAT(users, ElementsAre(SizeIs(3850), SizeIs(246)));
    ExpectWords(ByteView(users[1]).subspan(34), 212, {{46, 0x6261}, {78, 1}, {80, 2}, {84, 3}, {88, 'c'}, {120, 4}});
    EXPECT_THAT(DecodeAuthFilterMessage(users[1]).value().records, ElementsAre(user));
}

TEST(ComplexFilter, CarriesBothKindsOfRuleAsFarAsTheyFit) {
    std::vector<AgentCryptRule> rules(3);
    rules.push_back({{.action = kActionEncrypt}, {.algorithm = 2, .option = 5, .lifetime = 30, .partner = 9}});
    Bytes body = EncodeComplexFilterMessage({"S"}, rules).value();
    ExpectWords(
        body, 318,
        {{26, 4}, {30, 3}, {106, 0x0301}, {256, 0x0302}, {260 + 48, 5}, {260 + 50, 30}, {260 + 52, 2}, {260 + 54, 9}});
    EXPECT_EQ(DecodeComplexFilterMessage(body).value().records, rules);
    body[256] = 1;
    EXPECT_FALSE(DecodeComplexFilterMessage(body)) << "a plain rule of 58 bytes";
    EXPECT_TRUE(EncodeComplexFilterMessage({}, std::vector<AgentCryptRule>(1307)));
    EXPECT_FALSE(EncodeComplexFilterMessage({}, std::vector<AgentCryptRule>(1308))) << "too long for a frame";
    EXPECT_THAT(EncodeRefusedRules({1, 4}), ElementsAre(8, 0, 1, 0, 4, 0, 0, 0));
}

TEST(PropertyMessages, HoldTheSettingsInTheirOrderAndMarkEmptyLists) {
    FirewallProperties properties{.monitored_networks = {{1, 2}}};
    properties.settings.firewall.passwords = {
        .enabled = 11, .threshold = 12, .window_minutes = 13, .action = 14, .suspend_minutes = 15};
    properties.settings.firewall.short_sessions = {
        .enabled = 21, .threshold = 22, .window_minutes = 23, .action = 24, .suspend_minutes = 25};
    properties.settings.firewall.connection_keep_minutes = 99;
    const std::vector<Bytes> bodies = EncodePropertyMessages(properties);
    ASSERT_THAT(bodies, ElementsAre(SizeIs(114), SizeIs(20), SizeIs(8), SizeIs(8), SizeIs(8), SizeIs(8)));
    EXPECT_THAT(Words(bodies[0], 8, 25), ElementsAre(240, 0, 1, 60, 0, 12, 14, 15, 11, 13, 1, 21, 24, 25, 23, 22, 1, 60,
                                                     0, 120, 60, 7, 2000, 30, 3));
    ExpectWords(bodies[0], 114, {{8 + 50, 60}, {8 + 64, 1500}, {8 + 74, 0x4B4F}, {8 + 84 + 6, 30}});
    EXPECT_THAT(Words(bodies[2], 0, 4), ElementsAre(3, 0, 0, 0xFFFF));
    EXPECT_THAT(Words(bodies[5], 0, 4), ElementsAre(250, 0, 0, 0xFFFF));
}

TEST(NatMessages, CutTheNameAndSendEvenAnEmptyList) {
    const Bytes main = EncodeNatMainMessage({{"TwelveLetter"}, {.network_count = 2}});
    ExpectWords(main, 80, {{8, 't'}, {26, 2}});
    ExpectWords(EncodeNatDynamicsMessages({}, {}).at(0), 32, {{26, 0}, {28, 0}, {30, 0xFFFF}});
    const std::vector<Bytes> statics = EncodeNatStaticsMessages({}, std::vector(600, NatStaticEntry{1, 77, 3}));
    ExpectWords(statics.at(1), 816, {{26, 600}, {28, 502}, {30, 599}, {36, 77}, {38, 3}});
}

TEST(VpnMessages, CarryAddressesInNetworkOrder) {
    const CryptProperties properties{.vpn_id = "a",
                                     .key_digest = {5},
                                     .key_valid = true,
                                     .address = 0x01020304,
                                     .partners = {{0x05060708, "SixteenCharacter", "b", {6}, 7, true, true}}};
    Bytes body = EncodeCryptPropertiesRequest(properties);
    ExpectWords(body, 167,
                {{16, 1},
                 {22, 90},
                 {24, 5},
                 {39, 0x0100},
                 {41, 0x0201},
                 {77, 0x0605},
                 {77 + 20, 'b'},
                 {77 + 36, 6},
                 {77 + 52, 7},
                 {77 + 56, 0x0101}});
    EXPECT_EQ(DecodeCryptProperties(EncodePublicKeysReply(properties)), properties);
    body.pop_back();
    EXPECT_FALSE(DecodeCryptProperties(body));
}

TEST(Reports, HaveTheirFieldsAtTheirOffsets) {
    const ConnectionEnds ends{1, 2, false, true, 6, 7, 8, 9, 10};
    ExpectWords(Encoded(EncodeConnectionRecord, {ends, {11, 12}, 13, 14}), 58,
                {{4, 2}, {8, 2}, {12, 6}, {14, 7}, {16, 8}, {20, 9}, {22, 10}, {26, 11}, {38, 12}, {50, 13}, {54, 14}});
    ExpectWords(Encoded(EncodeHostConnection, {ends, true, {11, 12}, {2001}, {2002}}), 78,
                {{26, 1}, {30, 11}, {42, 12}, {54, 2001}, {66, 2002}});
    ExpectWords(Encoded(EncodeDaySummary, {1, {{2001}, {2002}, {2003}, 4, 5, 6, 7, 8, 9}}), 64,
                {{4, 2001}, {28, 2003}, {40, 4}, {44, 5}, {48, 6}, {52, 7}, {56, 8}, {60, 9}});
    ExpectWords(Encoded(EncodeSessionItem, {{1, 2, 3, 4, 6}, 7, 8, {9, 10, 11}, {12, 13, 14}}), 46,
                {{8, 3}, {12, 6}, {14, 7}, {18, 8}, {22, 9}, {34, 12}, {42, 14}});
    ExpectWords(EncodeStatisticsMessage({{{2001}, {2002}, StatisticsKind::Connections, 5, true, 6, true}}), 40,
                {{12, 2002}, {24, 1}, {28, 5}, {32, 1}, {36, 6}, {38, 1}});
    ExpectWords(Encoded(EncodeFwCountersReply, {1, 2, 3, 4, 5, {}, FilterMode::Filtering, {"s", 6}, {2001}}), 104,
                {{4, 2}, {8, 3}, {16, 5}, {56, 1}, {66, 's'}, {76, 6}, {92, 2001}});
    ExpectWords(Encoded(EncodeNatCountersReply, {1, 2, 3, 4, 5, 6, {.leases_granted = 7}, {"s"}}), 114,
                {{12, 4}, {20, 6}, {76, 7}, {88, 's'}});
}

}  // namespace
}  // namespace quorvane
