#include "console/strategy/filter.h"

#include <ctime>

#include <gmock/gmock.h>

#include "console/shell/user.h"
#include "console/strategy/filter_properties.h"
#include "console/strategy/rule_text.h"
#include "console/strategy/stored_strategies.h"
#include "console/strategy/vpn_partners.h"
#include "platform/address.h"
#include "protocol/record_codec.h"
#include "tests/support/objects/store_test.h"
#include "tests/support/scratch.h"
#include "tests/support/strategy/stored_strategies.h"

namespace quorvane::console {
namespace {

using namespace quorvane::test;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint32_t kWeb = Ipv4(10, 0, 1, 10);
constexpr uint16_t kAuthenticate = kActionPass | kActionAuthenticate;
constexpr uint16_t kEncrypt = kActionPass | kActionEncrypt;

class FilterTest : public StoreTest {
protected:
    FilterTest() { strategy_.SetName("OFFICE"); }

    ObjectId Host(uint8_t octet) { return AddHost(store_, "H" + std::to_string(octet), Ipv4(10, 0, 2, octet)); }
    CFilter Stored() { return LoadObject<CFilter>(store_, strategy_.GetId()).value(); }

    ObjectId web_ = AddHost(store_, "WEB", kWeb);
    ObjectId http_ = AddTcpService(store_, "HTTP", 80);
    CFilter strategy_{store_};
};

TEST(FilterRuleTest, KeepsItsStoredLayout) {
    const FilterRule rule{.source = {.address = Ipv4(10, 1, 2, 3)},
                          .destination = {0x0507},
                          .service = {.given = ExplicitService{6, 0x0102, 80}},
                          .time = {0x11223344, 0x55667788, 0x3E},
                          .action = 0x91,
                          .comment = "ab",
                          .access_minutes = 45,
                          .tunnel = {3, 4, 2, Ipv4(192, 0, 2, 1), "GW2", "siteB"}};
    Bytes expected{0x05, 10,   1,    2,    3,    7,    5,    0,    0,   6, 0, 2, 1,   80,  0,  0x44, 0x33,
                   0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0x3E, 0x91, 0,   3, 0, 0, 0,   0,   0,  45,   0,
                   0,    0,    3,    0,    4,    0,    2,    0,    192, 0, 2, 1, 'G', 'W', '2'};
    expected = ByteWriter().Append(expected).PadTo(78).TerminatedText("siteB").PadTo(114).TerminatedText("ab").Take();

    EXPECT_EQ(Encoded(EncodeFilterRule, rule), expected);
    EXPECT_EQ(Decoded(DecodeFilterRule, expected), rule);
}

TEST(ActivityTimeTest, ReadsBackAsTypedWhereJanuaryIsSummer) {
    {
        const ScopedEnv zone("TZ", "AEST-10AEDT,M10.1.0,M4.1.0/3");
        tzset();
        EXPECT_EQ(GetTimeText(ActivityTime::Between({22, 5}, {6, 0}, 0x43)), "From 22:05 to 06:00  Sun,Mon,Sat ");
        EXPECT_EQ(GetTimeText({.days = 0}), "From 00:00 to 23:59  ");
    }
    tzset();
}

TEST_F(FilterTest, SurvivesARestart) {
    strategy_.SetAuthor("Ann");
    strategy_.Rules() = {Rule(web_, web_, http_), Rule(Host(1), web_, http_, kActionReject)};
    strategy_.Rules()[0].comment = "public";
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    Restart();

    EXPECT_EQ(Stored().Rules(), strategy_.Rules());
    EXPECT_EQ(Stored().GetAuthor(), "Ann");
    EXPECT_EQ(Stored().GetLabel(), strategy_.GetLabel());
    Bytes record;
    store_.ReadObjectRecord(strategy_.GetId(), RecordTag::Filter, record);
    EXPECT_EQ(record.size(), 3 + 13 + 114 + 7 + 114);
}

TEST_F(FilterTest, RefusesMalformedRecords) {
    strategy_.Rules() = {Rule(web_, web_, http_)};
    strategy_.Rules()[0].comment = "x";
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    Bytes whole;
    store_.ReadObjectRecord(strategy_.GetId(), RecordTag::Filter, whole);
    Bytes unterminated = whole;
    unterminated.back() = 'y';

    for (const Bytes& record : {Bytes{'a', 'b'}, Bytes(whole.begin(), whole.begin() + 60),
                                Bytes(whole.begin(), whole.end() - 1), unterminated}) {
        store_.WriteObjectRecord(strategy_.GetId(), RecordTag::Filter, record);
        EXPECT_EQ(CFilter(store_).LoadObjectData(strategy_.GetId()), Result::BadData) << record.size();
    }
}

TEST_F(FilterTest, NamesTheFirstMissingPart) {
    const std::pair<FilterRule, std::string> cases[] = {
        {Rule(kNoObject, web_, kNoObject), "Error in rule 2. Source address missing."},
        {Rule(web_, kNoObject, http_), "Error in rule 2. Destination address missing."},
        {Rule(web_, web_, kNoObject), "Error in rule 2. Service missing."},
        {Rule(web_, web_, http_, 0), "Error in rule 2. Action missing."},
    };
    for (const auto& [rule, text] : cases) {
        strategy_.Rules() = {Rule(web_, web_, http_), rule, NewRule()};
        EXPECT_EQ(strategy_.ApplyChanges(), Result::IncompleteRule);
        EXPECT_THAT(messages_.Take(), ElementsAre(text));
    }
    EXPECT_FALSE(strategy_.IsStored());
}

TEST_F(FilterTest, AnOversizedStrategyLeavesTheStoredOneAlone) {
    strategy_.Rules().assign(574, Rule(web_, web_, http_));
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    const std::string before = StoreText(store_);

    strategy_.Rules().push_back(Rule(web_, web_, http_, kEncrypt));
    EXPECT_EQ(strategy_.ApplyChanges(), Result::RecordTooLarge);
    EXPECT_EQ(messages_.Take().size(), 1);
    EXPECT_EQ(StoreText(store_), before);
}

TEST_F(FilterTest, PartnersComeAndGoWithTheEncryptionRules) {
    AddPartnerAgent(store_, "GW1", "192.0.2.1", "siteA");
    AddPartnerAgent(store_, "TWIN", "192.0.2.1", "siteB");
    AddPartnerAgent(store_, "LOST", "", "siteC");
    strategy_.Rules() = {Rule(web_, web_, http_, kEncrypt)};
    {
        const UnwritableStore unwritable(store_);
        EXPECT_EQ(strategy_.ApplyChanges(), Result::StoreNotWritten);
        EXPECT_EQ(messages_.Take().size(), 1);
        EXPECT_EQ(strategy_.GetPartnersId(), kNoObject);
    }
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    EXPECT_THAT(LoadObject<CVPNPartners>(store_, Stored().GetPartnersId()).value().GetPartnerEntries(),
                ElementsAre(PartnerEntry{Ipv4(192, 0, 2, 1), "GW1", "siteA"}, PartnerEntry{0, "0", "0"}));

    strategy_.Rules()[0].action = kActionPass;
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    EXPECT_EQ(Stored().GetPartnersId(), kNoObject);
    EXPECT_THAT(store_.ListObjects(ObjectType::VpnPartners), IsEmpty());
}

// A partners record whose length is damaged may still hold all its lines: a save must not put a fresh list in its
// place.
TEST_F(FilterTest, ASaveKeepsADamagedPartnersRecord) {
    AddPartnerAgent(store_, "GW1", "192.0.2.1", "siteA");
    strategy_.Rules() = {Rule(web_, web_, http_, kEncrypt)};
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    const ObjectId partners = strategy_.GetPartnersId();
    store_.SetSetting(MakeObjectSectionName(ObjectType::VpnPartners, partners), "BufferLenhconnect0", "-5");
    const std::string damaged = StoreText(store_);

    strategy_.Rules().push_back(Rule(web_, web_, http_, kEncrypt));
    EXPECT_EQ(strategy_.ApplyChanges(), Result::DamagedRecord);
    EXPECT_THAT(messages_.Take(),
                ElementsAre(testing::HasSubstr("\"" + store_.GetObjectName(partners) + "\" cannot be read")));
    EXPECT_EQ(StoreText(store_), damaged);
}

TEST_F(FilterTest, RemovalSparesAnObjectThatInheritedACompanionsId) {
    strategy_.SetPropertiesId(web_);
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    EXPECT_EQ(RemoveStrategy(strategy_), Result::Ok);
    EXPECT_FALSE(strategy_.IsStored());
    EXPECT_EQ(store_.GetObjectName(web_), "WEB");
}

TEST_F(FilterTest, TheIdOfADeletedObjectIsNotReusedWhileARuleNamesIt) {
    RegisterStrategyObjects(store_);
    const ObjectId trusted = Host(1);
    AddStrategy(store_, "OFFICE", {Rule(trusted, web_, http_)});
    store_.RemoveObject(trusted);
    EXPECT_NE(Host(2), trusted);
}

TEST_F(FilterTest, TheActionFollowsTheSource) {
    const ObjectId user = AddUser(store_, "USER1", "phrase");
    const ObjectId staff = AddGroup(store_, "STAFF", {user}, GroupKind::Users);
    const struct {
        ObjectId source;
        uint16_t before, after;
    } cases[] = {
        {user, kActionReject | kActionLog | kActionEncrypt, kAuthenticate | kActionLog},
        {staff, kEncrypt, kAuthenticate},
        {web_, kActionReject | kActionAuthenticate, kActionReject},
        {AddGroup(store_, "HOSTS", {web_}), kEncrypt | kActionAuthenticate, kEncrypt},
    };
    for (const auto& [source, before, after] : cases) {
        FilterRule rule = Rule(source, web_, http_, before);
        FitActionToSource(store_, rule);
        EXPECT_EQ(rule.action, after) << store_.GetObjectName(source);
    }
}

TEST_F(FilterTest, ExpandsObjectsAndExplicitParts) {
    FilterRule objects = Rule(AddNetwork(store_, "LAN", Ipv4(10, 1, 0, 0), 0xFFFF0000),
                              AddRange(store_, "DMZ", Ipv4(10, 0, 1, 1), Ipv4(10, 0, 1, 9)), http_, 0x11);
    objects.time = ActivityTime::Between({8, 30}, {17, 0}, 0x3E);
    FilterRule given = NewRule();
    given.source.address = given.destination.address = kWeb;
    given.service.given = {17, 53, 54};
    strategy_.Rules() = {objects, given};

    std::vector<AgentRule> records;
    ASSERT_FALSE(strategy_.BuildAgentRules(records));
    EXPECT_THAT(
        records,
        ElementsAre(
            AgentRule{{0xFFFF0000, Ipv4(10, 1, 0, 0), Ipv4(10, 1, 0, 0)},
                      RuleAddresses::Range(Ipv4(10, 0, 1, 1), Ipv4(10, 0, 1, 9)),
                      6,
                      {0, 0xFFFF},
                      {80, 80},
                      0x081E,
                      0x1100,
                      0x11,
                      0x3E},
            AgentRule{
                RuleAddresses::Host(kWeb), RuleAddresses::Host(kWeb), 17, {53, 53}, {54, 54}, 0, 0x173B, 0x01, 0x7F}));
    EXPECT_EQ(GetCellText(store_, given, 1, RuleColumn::Source), "10.0.1.10");
    EXPECT_EQ(GetCellText(store_, given, 1, RuleColumn::Service), "UDP 53 > 54");
}

TEST_F(FilterTest, FlattensGroupsSourcesFirst) {
    const ObjectId inner = AddGroup(store_, "INNER", {Host(2)});
    const ObjectId sources = AddGroup(store_, "FROM", {Host(3), inner, Host(1)});
    strategy_.Rules() = {Rule(sources, AddGroup(store_, "TO", {Host(9), Host(8)}), http_)};

    std::vector<AgentRule> records;
    ASSERT_FALSE(strategy_.BuildAgentRules(records));
    std::vector<uint32_t> pairs;
    for (const AgentRule& rule : records) pairs.push_back(rule.source.low % 256 * 10 + rule.destination.low % 256);
    EXPECT_THAT(pairs, ElementsAre(39, 38, 29, 28, 19, 18));
}

TEST_F(FilterTest, EachKindOfRuleGoesIntoItsOwnList) {
    const ObjectId user = AddUser(store_, "USER1", "phrase");
    FilterRule login = Rule(AddGroup(store_, "STAFF", {user, AddUser(store_, "USER2", "other")}, GroupKind::Users),
                            web_, http_, kAuthenticate);
    login.access_minutes = 45;
    FilterRule tunnel = Rule(web_, web_, http_, kEncrypt);
    tunnel.tunnel = {.lifetime_minutes = 30, .key_lifetime_minutes = 40, .algorithm = 2, .partner_address = kWeb};
    strategy_.Rules() = {login, tunnel};

    std::vector<AgentRule> plain;
    std::vector<AgentAuthRule> logins;
    std::vector<AgentCryptRule> complex;
    ASSERT_FALSE(strategy_.BuildAgentRules(plain) || strategy_.BuildAuthRules(logins) ||
                 strategy_.BuildComplexAgentRules(complex));

    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(Encoded(EncodeAgentRule, plain[0]), Bytes(46));
    ASSERT_EQ(logins.size(), 2);
    EXPECT_EQ(logins[0].rule.source, (RuleAddresses{0, 0, 45}));
    EXPECT_EQ(logins[0].password_data, LoadObject<CUser>(store_, user)->GetCredentials().password);
    EXPECT_EQ(logins[1].user, "USER2");
    ASSERT_EQ(complex.size(), 1);
    EXPECT_EQ(complex[0].encryption, (RuleEncryption{.algorithm = 2, .option = 40, .lifetime = 30, .partner = kWeb}));
}

TEST_F(FilterTest, ARuleThatCannotBeExpandedNeverMatchesEverything) {
    const ObjectId user = AddUser(store_, "USER1", "phrase");
    const ObjectId staff = AddGroup(store_, "STAFF", {user}, GroupKind::Users);
    const ObjectId gone = Host(1);
    const ObjectId thinned = AddGroup(store_, "THIN", {web_, gone});
    store_.RemoveObject(gone);
    const struct {
        FilterRule rule;
        Result code;
        std::string text;
    } cases[] = {
        {Rule(user, web_, http_), Result::BadData, "\"USER1\" cannot be used as the source."},
        {Rule(web_, staff, http_), Result::BadData, "\"USER1\" cannot be used as the destination."},
        {Rule(user, user, http_, kAuthenticate), Result::BadData, "\"USER1\" cannot be used as the destination."},
        {Rule(http_, web_, http_), Result::BadData, "\"HTTP\" cannot be used as the source."},
        {Rule(web_, web_, web_), Result::BadData, "\"WEB\" cannot be used as the service."},
        {Rule(web_, web_, gone), Result::BadData, "The service no longer exists."},
        {Rule(gone, web_, http_), Result::IdNotInUse, "The source no longer exists."},
        {Rule(web_, thinned, http_), Result::IdNotInUse, "The group \"THIN\" is empty or has lost a member."},
    };
    for (const auto& [rule, code, text] : cases) {
        strategy_.Rules() = {Rule(web_, web_, http_), rule};
        std::vector<AgentRule> plain;
        std::vector<AgentAuthRule> logins;
        const auto refusal = rule.IsPlain() ? strategy_.BuildAgentRules(plain) : strategy_.BuildAuthRules(logins);
        ASSERT_TRUE(refusal) << text;
        EXPECT_EQ(refusal->code, code) << text;
        EXPECT_EQ(refusal->text, "Error in rule 2. " + text);
    }
}

}  // namespace
}  // namespace quorvane::console
