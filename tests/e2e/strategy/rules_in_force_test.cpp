// From rules in the console's grid to rules in force on a real gateway.

#include <csignal>

#include <QDate>

#include "auth/password/password.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "protocol/auth_messages.h"
#include "protocol/user_file.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/driver/driver_client.h"
#include "tests/support/gateway/gateway.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/rule_editing/rule_editing.h"
#include "tests/support/strategy/stored_strategies.h"

namespace quorvane::test {
namespace {

using namespace console;
using enum RuleColumn;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr Endpoint kWeb{Ipv4(10, 0, 1, 10), 80};
constexpr Endpoint kShell{kWeb.address, 22};
constexpr uint32_t kScanners[] = {Ipv4(10, 0, 2, 1), Ipv4(10, 0, 2, 2), Ipv4(10, 0, 2, 3)};

class RulesInForce : public ConsoleTest {
protected:
    RulesInForce() {
        site_.inside.Must("ip address add 10.0.1.10/32 dev eth0");
        site_.gateway.Must("ip route add 10.0.1.0/24 via 10.0.0.5 && ip route add 10.0.2.0/24 via 192.0.2.9");
        site_.outside.Must("ip route replace 10.0.1.0/24 via 192.0.2.1");
        for (const uint32_t scanner : kScanners)
            site_.outside.Must("ip address add " + hostadtoa(scanner) + " dev eth0");

        StartConsole();
        any_ = AddRange(Store(), "ANY", 1, 0xFFFFFFFF);
        web_ = AddHost(Store(), "WEB", kWeb.address);
        http_ = AddTcpService(Store(), "HTTP", kWeb.port);
        TakeControl(AddAgent(Store(), "GW1", Site::kGatewayInside));
    }
    ~RulesInForce() override { DropConsole(); }

    void InEditor(const QString& list_button, const Drive& drive) {
        RunCommand("Firewall strategies",
                   [&](QDialog& list) { DriveDialog([&] { Click(list, list_button); }, drive); });
    }

    // Presses OK, Yes and Install.
    void StartInstalling(QDialog& editor, const Drive& drive) {
        messages_.WillAnswer(Answer::Yes);
        DriveDialog([&] { Click(editor, "OK"); },
                    [&](QDialog& dialog) {
                        EXPECT_THAT(messages_.Take(),
                                    ElementsAre("Would you like to install OFFICE strategy into agent ?"));
                        Click(dialog, "Install");
                        drive(dialog);
                    });
    }

    static void AwaitResult(QDialog& dialog) {
        EXPECT_TRUE(WaitFor([&] { return !dialog.isVisible() || TextOf(dialog, "Status").endsWith("failed"); }));
    }

    void Install(QDialog& editor) {
        StartInstalling(editor, [](QDialog& dialog) {
            AwaitResult(dialog);
            EXPECT_EQ(TextOf(dialog, "Reason"), "");
        });
        EXPECT_THAT(messages_.Take(), ElementsAre("The strategy has been installed"));
    }

    Manager Session(Role role) const {
        Manager manager = site_.quorvane.Connect(kConsoleKey);
        manager.LogIn(role);
        return manager;
    }

    std::vector<uint32_t> SourcesInDriver() const {
        const ScopedEnv installation = site_.quorvane.Enter();
        std::vector<uint32_t> sources;
        for (const FwRuleImage& image : SocketDriverClient().Rules(RuleListType::Strategy))
            sources.push_back(image.record.rule.source.low);
        return sources;
    }

    ProtectedSite site_;
    const EchoServer web_server_{site_.inside, kWeb.port};
    const EchoServer shell_server_{site_.inside, kShell.port};
    Host::Visit visit_{site_.inside};
    ObjectId any_, web_, http_;
};

TEST_F(RulesInForce, WhatTheGridShowsIsWhatTheGatewayDoes) {
    InEditor("New", [&](QDialog& editor) {
        Type(editor, "Name", "office");
        Pick(editor, 0, Source, "ANY");
        Pick(editor, 0, Destination, "WEB");
        Pick(editor, 0, Service, "HTTP");
        ClickInCell(editor, 0, Action, {"Log"});
        Install(editor);
    });
    EXPECT_TRUE(TcpEchoes(site_.outside, kWeb));
    EXPECT_TRUE(TcpIsDropped(site_.outside, kShell));

    std::vector<ObjectId> scanners;
    for (const uint32_t scanner : kScanners) scanners.push_back(AddHost(Store(), hostadtoa(scanner), scanner));
    AddGroup(Store(), "Scanners", scanners);
    InEditor("Edit", [&](QDialog& editor) {
        Click(editor, "Copy");
        Click(editor, "Paste before");
        Pick(editor, 0, Source, "Scanners");
        ClickInCell(editor, 0, Action, {"Reject", "Alert", "Log"});
        Install(editor);
    });
    EXPECT_THAT(SourcesInDriver(), ElementsAre(kScanners[0], kScanners[1], kScanners[2], 1));
    Manager observer = Session(Role::Observer);
    for (const uint32_t scanner : kScanners) {
        EXPECT_FALSE(site_.outside.In([&] { return ConnectTcp(kWeb, kToBeRefused, nullptr, {scanner}); }));
        EXPECT_EQ(observer.NextAlert().source, scanner);
    }

    // Tomorrow too, in case it begins meanwhile.
    const auto weekday = [](int days_ahead) { return QDate::currentDate().addDays(days_ahead).toString("dddd"); };
    InEditor("Edit", [&](QDialog& editor) {
        ClickInCell(editor, 0, Time, {weekday(0), weekday(1)});
        Install(editor);
    });
    for (const uint32_t scanner : kScanners) EXPECT_TRUE(TcpEchoes(site_.outside, kWeb, 100, {scanner}));
}

TEST_F(RulesInForce, AUsersRuleGoesIntoTheUserFileAndOpensWithTheLogin) {
    AddStrategy(Store(), "OFFICE", {Rule(any_, web_, http_)});
    AddUser(Store(), "USER1", "phrase");
    InEditor("Edit", [&](QDialog& editor) {
        Pick(editor, 0, Source, "USER1");
        EditCell(editor, 0, Action, [](QDialog& action) {
            Type(action, "with an access for", "45");
            Click(action, "OK");
        });
        Install(editor);
    });
    const UserFile users = Decoded(DecodeUserFile, ReadFile(site_.quorvane.File(kUserFileName)).value()).value();
    ASSERT_EQ(users.records.size(), 1);
    EXPECT_EQ(users.records[0].user, "USER1");
    EXPECT_EQ(AccessMinutes(users.records[0]), 45);
    EXPECT_TRUE(TcpIsDropped(site_.outside, kWeb));

    std::string problem;
    const std::string key = LoadSharedKeys(problem).value().client_key_text;
    const UniqueFd client = site_.outside.In([] {
        return ConnectTcp({Site::kGatewayOutside, kDefaultAgentTcpPort}, kToPass);
    });
    SendAuthFrame(client.Get(), ToMessage(AuthOpening()), key);
    SendAuthFrame(client.Get(), ToMessage(AuthLogin{.user = "USER1"}), key);
    const AuthChallenge challenge = ReceiveAuthFrame<AuthChallenge>(client.Get(), key).value();
    const AuthAnswer answer{PasswordAt(GenerateMD5Password, challenge.text, "phrase", challenge.sequence)};
    SendAuthFrame(client.Get(), ToMessage(answer), key);
    EXPECT_TRUE(TcpEchoes(site_.outside, kWeb));
}

TEST_F(RulesInForce, PropertiesReachTheAgentAndAFailureIsShown) {
    const ObjectId lan = AddNetwork(Store(), "DMZ", Ipv4(10, 0, 1, 0), Ipv4(255, 255, 255, 0));
    AddStrategy(Store(), "OFFICE", {Rule(any_, web_, http_)});
    InEditor("Edit", [&](QDialog& editor) {
        DriveDialog([&] { Click(editor, "Properties"); },
                    [](QDialog& properties) {
                        Type(properties, "Backward rule's lifetime", "120");
                        Choose(properties, "Network", "DMZ");
                        Click(properties, "Add >");
                        Click(properties, "OK");
                    });
        Install(editor);
    });
    const std::string state = Session(Role::RemoteDiagnostics).Diagnose("-s1");
    EXPECT_THAT(state, testing::AllOf(HasSubstr("120=BackwardTTL"), HasSubstr(" 1=MonitorNet-s")));

    Store().RemoveObject(lan);
    InEditor("Edit", [&](QDialog& editor) {
        StartInstalling(editor, [](QDialog& dialog) {
            AwaitResult(dialog);
            EXPECT_EQ(TextOf(dialog, "Reason"), "Error in the properties. Monitored network 1 no longer exists.");
            Screenshot(dialog, "strategy installation failed");
        });
    });
    EXPECT_TRUE(TcpEchoes(site_.outside, kWeb));
}

TEST_F(RulesInForce, AnAgentThatDiesDuringTheInstallationFreesTheDialog) {
    AddStrategy(Store(), "OFFICE", {Rule(any_, web_, http_)});
    site_.quorvane.Agent().Child().Signal(SIGSTOP);
    InEditor("Edit", [&](QDialog& editor) {
        StartInstalling(editor, [&](QDialog& dialog) {
            EXPECT_EQ(TextOf(dialog, "Status"), "In progress....");
            Screenshot(dialog, "strategy installation in progress");
            site_.quorvane.KillAgent();
            AwaitResult(dialog);
            EXPECT_TRUE(dialog.isVisible() && Find(dialog, "Install").isEnabled());
        });
    });
}

}  // namespace
}  // namespace quorvane::test
