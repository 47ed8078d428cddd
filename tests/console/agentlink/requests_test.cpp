#include <gmock/gmock.h>

#include "console/agentlink/strategy_requests.h"
#include "console/agentlink/temp_rule.h"
#include "console/shell/agent_keys.h"
#include "console/shell/service.h"
#include "platform/address.h"
#include "protocol/complex_filter.h"
#include "protocol/rule_messages.h"
#include "protocol/vpn_messages.h"
#include "tests/support/objects/store_test.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/strategy/stored_strategies.h"

namespace quorvane::console {
namespace {

using Kind = CommandResult::Kind;
using testing::ElementsAre;

class RequestsTest : public test::StoreTest {
protected:
    BuiltCommand Build(std::vector<FilterRule> rules, uint16_t version = 0x0220) {
        const ObjectId strategy = test::AddStrategy(store_, "S" + std::to_string(++strategies_), std::move(rules));
        return BuildFirewallInstallation(store_, strategy, agent_, version);
    }

    FilterRule Plain() const { return test::Rule(host_, host_, web_); }
    FilterRule Authenticating() const { return test::Rule(user_, host_, web_, kActionPass | kActionAuthenticate); }
    FilterRule Encrypting(uint32_t partner = Ipv4(192, 0, 2, 2)) const {
        FilterRule rule = test::Rule(host_, host_, web_, kActionPass | kActionEncrypt);
        rule.tunnel = {60, 60, kAlgorithmRc4, partner, "B", "beta"};
        return rule;
    }

    static std::vector<int> Codes(const BuiltCommand& built) {
        std::vector<int> codes;
        for (const RequestMessages& request : std::get<Command>(built)) codes.push_back(static_cast<int>(request.code));
        return codes;
    }
    static Kind FailureOf(const BuiltCommand& built) { return std::get<CommandResult>(built).kind; }

    int strategies_ = 0;
    const ObjectId agent_ = test::AddPartnerAgent(store_, "A", "192.0.2.1", "alpha");
    const ObjectId partner_ = test::AddPartnerAgent(store_, "B", "192.0.2.2", "beta");
    const ObjectId host_ = test::AddHost(store_, "pc", Ipv4(10, 0, 0, 5));
    const ObjectId user_ = test::AddUser(store_, "ann", "a long secret phrase");
    const ObjectId web_ = test::AddTcpService(store_, "web", 80);
};

TEST_F(RequestsTest, AStrategyNeedsTheRequestsThatItsRulesCallFor) {
    EXPECT_THAT(Codes(Build({Plain()})), ElementsAre(17, 8));
    EXPECT_THAT(Codes(Build({Authenticating()})), ElementsAre(17, 29, 8));
    EXPECT_THAT(Codes(Build({Plain(), Encrypting()})), ElementsAre(39, 53, 8));
    EXPECT_THAT(Codes(Build({Authenticating(), Encrypting()})), ElementsAre(39, 29, 53, 8));

    EXPECT_EQ(std::get<Command>(Build({Plain()})).back().bodies.size(), 6);
    EXPECT_EQ(std::get<Command>(Build({Plain()}, kOldAgentVersion)).back().bodies.size(), 4);
}

TEST_F(RequestsTest, PartnersAreSentAsTheStoreKnowsThemNow) {
    const ObjectId strategy = test::AddStrategy(store_, "VPN", {Encrypting()});
    ASSERT_EQ(WriteAgentEntity(store_, partner_, "sixteen-letters!"), Result::Ok);
    const Command command = std::get<Command>(BuildFirewallInstallation(store_, strategy, agent_, 0x0220));
    const CryptProperties sent = DecodeCryptProperties(command.at(1).bodies.at(0)).value();
    EXPECT_EQ(sent.vpn_id, "alpha");
    EXPECT_EQ(sent.address, Ipv4(192, 0, 2, 1));
    EXPECT_EQ(sent.partners.back(),
              (VpnPartnerItem{.address = Ipv4(192, 0, 2, 2), .name = "B", .vpn_id = "sixteen-letters"}));

    ASSERT_EQ(WriteAgentInternetIP(store_, partner_, "nonsense"), Result::Ok);
    EXPECT_EQ(FailureOf(BuildFirewallInstallation(store_, strategy, agent_, 0x0220)), Kind::BadPartners);
}

TEST_F(RequestsTest, ATunnelLeadsToWhereItsPartnerIsNow) {
    const Command command = std::get<Command>(Build({Encrypting(Ipv4(198, 51, 100, 2))}));
    EXPECT_EQ(DecodeComplexFilterMessage(command.at(0).bodies.at(0)).value().records.at(0).encryption.partner,
              Ipv4(192, 0, 2, 2));

    ASSERT_EQ(store_.RemoveObject(partner_), Result::Ok);
    EXPECT_EQ(std::get<CommandResult>(Build({Plain(), Encrypting()})).reason,
              "Error in rule 2. Agent \"B\" is no VPN partner.");
}

TEST_F(RequestsTest, WhatCannotBeSentWholeIsNotSent) {
    EXPECT_EQ(FailureOf(Build({})), Kind::NotBuilt);
    EXPECT_EQ(FailureOf(Build({Encrypting()}, 0)), Kind::NoEncryption);
    EXPECT_EQ(FailureOf(BuildFirewallInstallation(store_, host_, agent_, 0x0220)), Kind::NotBuilt);
    EXPECT_EQ(FailureOf(BuildNatInstallation(store_, host_)), Kind::NotBuilt);

    std::vector<ObjectId> members;
    for (uint8_t n = 1; n <= 40; ++n)
        members.push_back(test::AddHost(store_, fmt::format("h{}", n), Ipv4(10, 1, 0, n)));
    FilterRule every_pair = Encrypting();
    every_pair.source.object = every_pair.destination.object = test::AddGroup(store_, "all", members);
    EXPECT_EQ(FailureOf(Build({every_pair})), Kind::NotBuilt);
}

TEST_F(RequestsTest, ATemporaryRuleTakesOnlyWhatItCanExpress) {
    const ObjectId network = test::AddNetwork(store_, "lan", Ipv4(10, 0, 0, 0), 0xFFFFFF00);
    EXPECT_EQ(TempRuleAddresses(store_, network, 7), RuleAddresses::Range(Ipv4(10, 0, 0, 1), Ipv4(10, 0, 0, 254)));
    EXPECT_EQ(TempRuleAddresses(store_, kNoObject, 7), RuleAddresses::Host(7));
    for (const ObjectId unfit : {user_, test::AddGroup(store_, "group", {host_}), ObjectId{999}, kNoObject}) {
        EXPECT_EQ(TempRuleAddresses(store_, unfit, 0), std::nullopt) << unfit;
    }

    CService gre(store_, ObjectType::ProtocolService);
    gre.SetProtocol(47);
    EXPECT_EQ(TempRuleService(store_, test::AddObject(gre, "gre"), {}).value().protocol, 47);
    EXPECT_FALSE(TempRuleService(store_, host_, {}));
    EXPECT_FALSE(TempRuleService(store_, kNoObject, {.source_port = 80}));

    const Command suspension = BuildUserSuspension(7, 10);
    const TempRulesMessage sent = DecodeTempRulesMessage(suspension.at(0).bodies.at(0)).value();
    EXPECT_EQ(sent.lifetime_minutes, 10);
    EXPECT_THAT(sent.list.records, ElementsAre(AgentRule{.source = RuleAddresses::Host(7),
                                                         .destination = RuleAddresses::Range(1, 0xFFFFFFFE),
                                                         .action = kActionIgnore,
                                                         .list_type = RuleListType::Temporary}));
}

}  // namespace
}  // namespace quorvane::console
