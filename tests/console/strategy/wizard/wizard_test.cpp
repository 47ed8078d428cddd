#include <fmt/format.h>

#include "console/shell/address_objects.h"
#include "console/shell/service.h"
#include "console/strategy/filter_properties.h"
#include "console/strategy/wizard/strategy_builder.h"
#include "console/strategy/wizard/ui/firewall_wizard.h"
#include "platform/address.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/strategy/fake_agent.h"
#include "tests/support/strategy/stored_strategies.h"
#include "tests/support/wizard/wizard_driver.h"

namespace quorvane::test {
namespace {

using namespace console;
using testing::ElementsAre;
using testing::HasSubstr;

class WizardTest : public GuiTest {
protected:
    void Run(std::vector<PageDriver> pages) {
        DrivePages([this] { wizard_.Run(agent_.id, nullptr); }, std::move(pages));
    }

    static void AnswerWithoutServers(QDialog& page) {
        AddLocalNetwork(page, "10.1.2.3");
        Deny(page, {"server"});
        Click(page, "Next >");
    }

    void Ask(QDialog& page, const QString& button, std::initializer_list<Answer> answers) {
        for (const Answer answer : answers) messages_.WillAnswer(answer);
        Click(page, button);
        EXPECT_EQ(messages_.Take().size(), answers.size());
    }

    void ExpectNextRefused(QDialog& page, const std::string& message, const QString& field) {
        Click(page, "Next >");
        EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr(message)));
        EXPECT_TRUE(page.isVisible() && HasFocus(page, field)) << message;
    }

    std::vector<std::string> RulesOf(ObjectId id) {
        const CFilter strategy = LoadObject<CFilter>(store_, id).value();
        std::vector<std::string> rules;
        for (const FilterRule& rule : strategy.Rules()) {
            rules.push_back(fmt::format("{} > {}: {}", store_.GetObjectName(rule.source.object),
                                        store_.GetObjectName(rule.destination.object),
                                        store_.GetObjectName(rule.service.object)));
        }
        return rules;
    }

    std::vector<std::string> AnswerOfAgent(InstallResult result) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(messages_.Empty());
        agent_.done(result, "");
        EXPECT_TRUE(WaitFor([this] { return !messages_.Empty(); }));
        return messages_.Take();
    }

    ObjectStore store_;
    const Result opened_ = store_.OpenObjectStore();
    FakeAgent agent_{store_, "gw", "", ""};
    FirewallWizard wizard_{store_, {.list = [this] { return std::vector<InstallTarget*>{&agent_}; }, .open = {}}};
};

TEST_F(WizardTest, AnAddressStandsForItsClassfulNetwork) {
    const std::pair<std::string, std::string> cases[] = {
        {"10.1.2.3", "10.0.0.0"},
        {"172.16.5.1", "172.16.0.0"},
        {"192.168.001.010", "192.168.1.0"},
        {"1.2", "Please specify your network IP address."},
        {"10.1.2.3A", "Invalid IP address."},
        {"10.1.2.256", "Invalid IP address."},
        {"10.1..3", "Invalid IP address."},
        {"10.1.2.-3", "Invalid IP address."},
        {"10.1.2.3.4", "Invalid IP address."},
    };
    for (const auto& [typed, expected] : cases) {
        WizardAnswers answers;
        const std::optional<std::string> fault = answers.AddNetwork(typed);
        EXPECT_EQ(fault ? *fault : hostadtoa(answers.networks.at(0).address), expected) << typed;
    }
}

TEST_F(WizardTest, TheProposedNameIsFreeAndKeepsEightCharacters) {
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(ProposeStrategyName(store_, "Strateg1"), fmt::format("Strateg{}", i));
        AddStrategy(store_, fmt::format("STRATEG{}", i), {});
    }
    EXPECT_EQ(ProposeStrategyName(store_, "Strateg1"), "Strate10");
}

TEST_F(WizardTest, EveryYesGivesEightRulesAndUpdatesAddressesButNotServices) {
    const ObjectId old_network = AddNetwork(store_, "First Network", Ipv4(172, 16, 0, 0), Ipv4(255, 255, 0, 0));
    const ObjectId old_host = AddHost(store_, "our ftp server", Ipv4(172, 16, 0, 21));
    const ObjectId old_service = AddTcpService(store_, "HTTP", 8080);
    WizardAnswers answers;
    answers.strategy_name = "ALL";
    answers.AddNetwork("192.168.1.7");
    answers.AddNetwork("10.0.0.1");
    for (PublicServer& server : answers.servers) server.address = fmt::format("10.0.0.{}", server.kind->port);

    const ObjectId id = BuildAndSaveStrategy(store_, answers);

    EXPECT_THAT(RulesOf(id),
                ElementsAre("First Network > ANY: ANY", "ANY > our ftp server: FTP", "ANY > Our DNS Server: DNS",
                            "ANY > Our Email Server: SMTP", "ANY > Our WWW Server: HTTP", "ANY > First Network: ICMP",
                            "Second Network > ANY: ANY", "ANY > Second Network: ICMP"));
    EXPECT_EQ(GetNetworkRange(store_, old_network), (AddressRange{Ipv4(10, 0, 0, 1), Ipv4(10, 255, 255, 254)}));
    EXPECT_EQ(GetHostAddress(store_, old_host), Ipv4(10, 0, 0, 21));
    EXPECT_EQ(LoadObject<CService>(store_, old_service)->GetDestinationPorts(), RulePorts::Only(8080));

    const CFilter strategy = LoadObject<CFilter>(store_, id).value();
    std::vector<AgentRule> sent;
    ASSERT_FALSE(strategy.BuildAgentRules(sent));
    EXPECT_EQ(sent.at(2).protocol, kProtocolTcp);
    EXPECT_EQ(sent.at(2).source_ports, RulePorts{});
    EXPECT_EQ(sent.at(2).destination_ports, RulePorts::Only(53));
    EXPECT_EQ(LoadStrategyProperties(store_, strategy.GetPropertiesId())->Settings().monitored_networks.size(), 2u);
}

TEST_F(WizardTest, BadAnswersAreRefusedOnTheirPageAndCancelStoresNothing) {
    AddStrategy(store_, "TAKEN", {});
    const std::string before = StoreText(store_);
    const QString name = "The Wizard has decided to name this strategy as";
    Run({[&](QDialog& page) {
             ExpectNextRefused(page, "Please specify your network IP address.", "Network address");
             for (const char* address : {"192.168.1.7", "192.168.1.9", "10.1.2.3", "172.16.5.1"})
                 AddLocalNetwork(page, address);
             EXPECT_THAT(messages_.Take(),
                         ElementsAre("Duplicate IP address", "Only 2 networks are allowed in the Wizard"));
             EXPECT_FALSE(Find(page, "Add -->").isEnabled());
             Choose(page, "Local networks", "10.0.0.0");
             Click(page, "<-- Remove");
             EXPECT_EQ(TextOf(page, "Network address"), "10.0.0.0");
             Click(page, "Add -->");
             Press(page, Qt::Key_Escape);
             Type(page, name, "taken");
             ExpectNextRefused(page, "already exists", name);
             Type(page, name, "Mine");
             Deny(page, {"FTP", "DNS"});
             Screenshot(page, "wizard_1");
             Click(page, "Next >");
         },
         [&](QDialog& page) {
             EXPECT_FALSE(Find(page, "FTP address").isEnabled());
             ExpectNextRefused(page, "Please specify the IP address of your Email server", "SMTP address");
             Type(page, "SMTP address", "10.200.200.200");
             Type(page, "HTTP address", "192.16.81.5");
             ExpectNextRefused(page, "your Web server does not belong to your network", "HTTP address");
             Click(page, "< Back");
         },
         [&](QDialog& page) {
             EXPECT_EQ(TextOf(page, name), "Mine");
             Click(page, "Next >");
         },
         [&](QDialog& page) {
             Type(page, "HTTP address", "192.168.1.80");
             Screenshot(page, "wizard_2");
             Type(page, "HTTP object name", "Our Email Server");
             ExpectNextRefused(page, "different object names", "HTTP object name");
             Type(page, "HTTP object name", "Web");
             Click(page, "Next >");
         },
         [&](QDialog& page) {
             Screenshot(page, "wizard_3");
             Ask(page, "Finish", {Answer::No, Answer::Cancel});
             Ask(page, "Cancel", {Answer::No});
             Ask(page, "Cancel", {Answer::Yes});
             EXPECT_FALSE(page.isVisible());
         }});
    EXPECT_EQ(StoreText(store_), before);
}

TEST_F(WizardTest, AFailedSaveInstallsNothingAndAFailedInstallationIsNoSuccess) {
    Run({AnswerWithoutServers, [&](QDialog& page) {
             {
                 const UnwritableStore unwritable(store_);
                 messages_.WillAnswer(Answer::Yes);
                 Click(page, "Finish");
                 EXPECT_THAT(messages_.Take(), ElementsAre(testing::_, HasSubstr("cannot be written")));
                 EXPECT_TRUE(store_.ListObjects(ObjectType::Network).empty());
             }
             Ask(page, "Finish", {Answer::Yes});
         }});
    EXPECT_THAT(RulesOf(agent_.received), ElementsAre("First Network > ANY: ANY", "ANY > First Network: ICMP"));
    EXPECT_THAT(AnswerOfAgent(InstallResult::Failed), ElementsAre(HasSubstr("has not been installed")));

    Run({AnswerWithoutServers, [&](QDialog& page) { Ask(page, "Finish", {Answer::No, Answer::Ok}); }});
    EXPECT_NE(store_.FindObjectByName("Strateg2", ObjectType::Filter), kNoObject);
    EXPECT_EQ(store_.GetObjectName(agent_.received), "Strateg1");
}

TEST_F(WizardTest, WhatTheReviewSavedIsInstalledUnderWhateverName) {
    const auto edit = [](QDialog& page) { Click(page, "Edit"); };
    Run({AnswerWithoutServers, edit, [](QDialog& editor) { Click(editor, "Cancel"); },
         [&](QDialog& page) {
             EXPECT_FALSE(Find(page, "< Back").isEnabled());
             edit(page);
         },
         [](QDialog& editor) {
             EXPECT_EQ(TextOf(editor, "Name"), "Strateg1");
             Type(editor, "Name", "RENAMED");
             Screenshot(editor, "wizard_review");
             Click(editor, "OK");
         },
         [&](QDialog& page) {
             EXPECT_FALSE(Find(page, "Edit").isEnabled() || Find(page, "Cancel").isEnabled());
             Ask(page, "Finish", {Answer::Yes});
         }});

    EXPECT_EQ(store_.GetObjectName(agent_.received), "RENAMED");
    EXPECT_EQ(store_.ListObjects(ObjectType::Filter).size(), 1u);
    EXPECT_EQ(store_.ListObjects(ObjectType::Properties).size(), 1u);
    EXPECT_THAT(AnswerOfAgent(InstallResult::Installed), ElementsAre("The strategy has been successfully installed."));
}

}  // namespace
}  // namespace quorvane::test
