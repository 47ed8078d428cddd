// The whole console, worked through its windows, against a real gateway.

#include <csignal>
#include <numeric>

#include "console/agentlink/ui/agent_frame.h"
#include "console/agentlink/ui/connection_view.h"
#include "console/agentlink/ui/connections_model.h"
#include "console/shell/address_objects.h"
#include "console/shell/service.h"
#include "console/strategy/filter.h"
#include "console/strategy/filter_properties.h"
#include "console/strategy/nat_strategy.h"
#include "platform/gui/graph_panel.h"
#include "platform/gui/row_grid.h"
#include "platform/gui/text.h"
#include "protocol/complex_filter.h"
#include "protocol/rule_messages.h"
#include "protocol/session_bodies.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/gateway/gateway.h"
#include "tests/support/gui/widgets.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/strategy/stored_strategies.h"

namespace quorvane::test {
namespace {

using namespace console;
using testing::_;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

constexpr uint32_t kClassC = 0xFFFFFF00;
constexpr Endpoint kWeb{Site::kOutside, 80};
constexpr Endpoint kFtp{Site::kOutside, 21};
constexpr Endpoint kTelnet{Site::kOutside, 23};

using Drive = std::function<void(QDialog&)>;

// Works the dialogs that come up by themselves, from whichever event loop happens to run.
class DialogWatch {
public:
    DialogWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            if (const auto expected = expected_.extract(dialog->windowTitle())) expected.mapped()(*dialog);
        });
        timer_.start(std::chrono::milliseconds(10));
    }
    ~DialogWatch() { EXPECT_TRUE(expected_.empty()) << "A dialog never came up."; }

    void Expect(const QString& title, Drive drive) { expected_.emplace(title, std::move(drive)); }

private:
    QTimer timer_;
    std::map<QString, Drive> expected_;
};

class AgentWindowTest : public ConsoleTest {
protected:
    AgentWindowTest() {
        StartConsole();
        Frame().resize(1200, 760);
        agent_ = AddAgent(Store(), "gw", Site::kGatewayInside);
        lan_ = AddNetwork(Store(), "lan", Ipv4(10, 0, 0, 0), kClassC);
        anywhere_ = AddRange(Store(), "anywhere", 1, 0xFFFFFFFE);
    }
    ~AgentWindowTest() override { DropConsole(); }

    QWidget& Window() { return *Frame().Windows().FindAgentFrame(agent_); }
    AgentSession& Session() { return *TheConsole().agents.FindSession(agent_); }
    AgentSettings Stored() { return LoadObject<CAgent>(Store(), agent_)->Settings(); }
    QTreeView& Users() { return Find<QTreeView>(Window()); }

    [[nodiscard]] bool Shows(const QString& field, const QString& text) {
        return WaitFor([&] { return TextOf(Window(), field) == text; });
    }

    // Without waiting out the polling interval.
    [[nodiscard]] bool PollUntil(const std::function<bool()>& holds) {
        return WaitFor([&] {
            if (holds()) return true;
            Session().ReloadAgent();
            return false;
        });
    }

    void ChangeSettings(const Drive& change) {
        DriveDialog([&] { Click(Window(), "Agent settings"); },
                    [&](QDialog& editor) {
                        change(editor);
                        Click(editor, "OK");
                    });
    }

    void WillGivePassword(const QString& password) {
        dialogs_.Expect("Quorvane Manager", [password](QDialog& dialog) {
            Type(dialog, "Controlling password", password);
            Click(dialog, "OK");
        });
    }

    void TakeControl() {
        WillGivePassword("secret1");
        dialogs_.Expect("Change default encryption key", [](QDialog& dialog) {
            Type(dialog, "New key", "abcd1234");
            Type(dialog, "Confirm key", "abcd1234");
            Click(dialog, "OK");
        });
        Frame().OpenAgentWindow(agent_);
        ASSERT_TRUE(WaitFor([&] { return Stored().key == "abcd1234"; }));
    }

    void RestartConsole() {
        ExitConsole();
        WillGivePassword("secret1");
        StartConsole();
        ASSERT_TRUE(Shows("Role", "Controlling"));
    }

    ObjectId Properties(const std::function<void(StrategySettings&)>& change) {
        CFilterProperties properties(Store());
        change(properties.Settings());
        return AddObject(properties, "");
    }

    FilterRule Pass(uint16_t port) {
        return Rule(lan_, anywhere_, AddTcpService(Store(), fmt::format("tcp{}", port), port));
    }

    void InCommands(const Drive& drive) {
        DriveDialog([&] { Click(Window(), "Commands"); }, drive);
    }

    // Confirms the question, and gives the outcome.
    QString Execute(QDialog& commands) {
        messages_.WillAnswer(Answer::Yes);
        Click(commands, "Execute");
        EXPECT_TRUE(WaitFor([&] { return TextOf(commands, "Status") != "In progress..."; }));
        said_ = messages_.Take();
        return TextOf(commands, "Outcome");
    }

    QString RunAgentCommand(const QString& command, const QString& strategy = {}, const QString& mode = "Firewall") {
        QString outcome;
        InCommands([&](QDialog& commands) {
            Choose(commands, "Mode", mode);
            Choose(commands, "Command", command);
            if (!strategy.isEmpty()) Choose(commands, "Strategies", strategy);
            outcome = Execute(commands);
            reason_ = TextOf(commands, "Reason").toStdString();
            Screenshot(commands, "commands " + command + " " + outcome);
        });
        return outcome;
    }

    void Install(std::vector<FilterRule> rules, ObjectId properties = kNoObject) {
        AddStrategy(Store(), "OFFICE", std::move(rules), properties);
        ASSERT_EQ(RunAgentCommand("Install Strategy", "OFFICE"), "Succeded") << reason_;
    }

    // Gives the inside host two connections, and selects it.
    void WatchTraffic() {
        TakeControl();
        Install({Pass(80), Pass(21)}, Properties([&](StrategySettings& s) { s.monitored_networks = {{lan_}}; }));
        Click(Window(), "Monitor users");
        ASSERT_TRUE(TcpEchoes(site_.inside, kWeb) && TcpEchoes(site_.inside, kFtp));
        ASSERT_TRUE(PollUntil([&] { return TextOf(Window(), "Connections") == "2"; }));
        ClickCell(Users(), 0);
    }

    // Gives the alerts window.
    QWidget& AwaitTelnetAlert() {
        Trigger(Frame(), "Show alerts window");
        QWidget& alerts = *Frame().Windows().activeSubWindow();
        EXPECT_TRUE(TcpIsDropped(site_.inside, kTelnet));
        EXPECT_TRUE(WaitFor([&] { return RowTexts(Find<QTableView>(alerts), 0).contains("telnet"); }));
        return alerts;
    }

    ProtectedSite site_;
    EchoServer web_{site_.outside, kWeb.port};
    EchoServer ftp_{site_.outside, kFtp.port};
    EchoServer telnet_{site_.outside, kTelnet.port};
    // The console's machine is the gateway itself, where no rule that a test installs can cut it off.
    Host::Visit visit_{site_.gateway};
    DialogWatch dialogs_;
    ObjectId agent_;
    ObjectId lan_;
    ObjectId anywhere_;
    std::vector<std::string> said_;
    std::string reason_;
};

TEST_F(AgentWindowTest, TheFirstLogInSetsPasswordAndKey) {
    TakeControl();
    EXPECT_EQ(TextOf(Window(), "Role"), "Controlling");
    EXPECT_TRUE(PollUntil([&] { return !Find<gui::CGraphPanel>(Window()).Curves()[0].empty(); }));
    EXPECT_EQ(TextOf(Window(), "Result"), "");

    site_.quorvane.RestartAgent();
    RestartConsole();

    InCommands([&](QDialog& commands) {
        Choose(commands, "Command", "Set Encryption Key");
        for (const auto& [key, refusal] : {std::pair("seven77", "shorter than  8"), {"eight888", "verification"}}) {
            Type(commands, "Key ", key);
            Click(commands, "Execute");
            EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr(refusal)));
        }
        Type(commands, "Verify ", "eight888");
        EXPECT_EQ(Execute(commands), "Succeded");
        Screenshot(commands, "commands key");
    });
    EXPECT_EQ(RunAgentCommand("Clear Log File"), "Succeded");

    ChangeSettings([](QDialog& editor) { Type(editor, "Communication encryption key", "wrongkey"); });
    EXPECT_TRUE(Shows("Result", "Invalid key."));
    site_.quorvane.RestartAgent();
    ASSERT_TRUE(Shows("Role", ""));
    ChangeSettings([](QDialog& editor) { Type(editor, "Communication encryption key", "eight888"); });
    EXPECT_TRUE(Shows("Role", "Controlling"));
}

TEST_F(AgentWindowTest, SettingsThatAreOpenDoNotUndoANewKey) {
    TakeControl();
    ChangeSettings([&](QDialog&) {
        Session().SetControlKey("eight888");
        ASSERT_TRUE(WaitFor([&] { return Stored().key == "eight888"; }));
    });
    EXPECT_EQ(Stored().key, "eight888");
}

TEST_F(AgentWindowTest, OnlyOneConsoleControls) {
    std::optional<Manager> first(std::in_place, site_.inside, ProtectedSite::kAgent);
    first->LogInAsCommander("secret1");
    messages_.WillAnswer(Answer::Yes);
    dialogs_.Expect("Default password message", [](QDialog& warning) {
        Screenshot(warning, "default key warning");
        Find<QCheckBox>(warning).setChecked(false);
        Click(warning, "OK");
    });
    Frame().OpenAgentWindow(agent_);
    ASSERT_TRUE(Shows("Role", "Observing"));
    EXPECT_THAT(messages_.Take(), ElementsAre(StartsWith("The agent is \"gw\" currently being controlled by Manager "
                                                         "10.0.0.5.\nDo you want")));
    EXPECT_EQ(Stored().status, AgentStatus::Observing);
    for (const char* button : {"Commands", "Wizard", "VPN partners"}) EXPECT_FALSE(Find(Window(), button).isEnabled());
    Session().Connections().NoteHost(Site::kInside, "pc");
    Click(Window(), "Monitor users");
    ClickCell(Users(), 0);
    emit Users().customContextMenuRequested({});
    EXPECT_FALSE(test::Command(Window(), "Suspend user").isEnabled());
    QApplication::activePopupWidget()->close();

    const AgentRule alarm{.protocol = kProtocolTcp, .action = kActionIgnore | kActionAlert};
    first->AskInParts(Request::LoadFwFilter, EncodeFilterMessages({.name = "ALARM"}, {&alarm, 1}));
    first->AskInParts(Request::LoadFwProperties, EncodePropertyMessages({}));
    AwaitTelnetAlert();
    EXPECT_EQ(first->NextAlert().destination_port, kTelnet.port);

    messages_.WillAnswer(Answer::No);
    ChangeSettings([](QDialog& editor) { Click(editor, "Controlling"); });
    ASSERT_TRUE(WaitFor([&] { return !messages_.Take().empty(); }));
    EXPECT_FALSE(Stored().automatic_link);
    EXPECT_EQ(TextOf(Window(), "Activity"), "");

    first->LogOut();
    WillGivePassword("nope");
    ChangeSettings([](QDialog& editor) { SetChecked(editor, "Automatic link", true); });
    ASSERT_TRUE(Shows("Role", "Observing"));
    EXPECT_THAT(messages_.Take(), ElementsAre("Invalid controling password. Connect as observer."));
    EXPECT_EQ(Frame().GetControllingPassword(), "");
}

TEST_F(AgentWindowTest, TheAgentFollowsThePasswordAndForgetsItWhenControlIsGivenUp) {
    const auto answer_to = [&](std::string_view password) {
        std::optional<Manager> other;
        EXPECT_TRUE(WaitFor([&] {
            return other.emplace(site_.quorvane.Connect("abcd1234")).LogIn(Role::Commander).code == Reply::NeedMore;
        }));
        const Reply reply = other->Ask(Request::TurnToCommander, EncodePasswordBody(password)).code;
        other->LogOut();
        return reply;
    };
    TakeControl();
    Frame().SetControllingPassword("secret2");
    emit Frame().ControllingPasswordChanged();
    ChangeSettings([](QDialog& editor) { SetChecked(editor, "Automatic link", false); });
    ASSERT_TRUE(Shows("Role", ""));
    EXPECT_EQ(answer_to("secret1"), Reply::WrongCommanderPassword);

    ChangeSettings([](QDialog& editor) { SetChecked(editor, "Automatic link", true); });
    ASSERT_TRUE(Shows("Role", "Controlling"));
    ChangeSettings([](QDialog& editor) { Click(editor, "Observing"); });
    ASSERT_TRUE(Shows("Role", "Observing"));
    EXPECT_EQ(answer_to("any at all"), Reply::Ok);
}

TEST_F(AgentWindowTest, AnInstalledStrategyIsInForce) {
    TakeControl();
    // 200 rules of five objects each: the agent receives a thousand.
    std::vector<ObjectId> few;
    for (uint32_t n = 0; n < 5; ++n) few.push_back(AddHost(Store(), fmt::format("few{}", n), Ipv4(10, 2, 0, n)));
    std::vector<FilterRule> rules(199,
                                  Rule(AddGroup(Store(), "few", few), lan_, AddTcpService(Store(), "other", 8080)));
    few.back() = lan_;
    rules.push_back(Rule(AddGroup(Store(), "office", few), anywhere_, AddTcpService(Store(), "tcp80", 80)));
    Store().Change([&] {
        for (uint32_t n = 0; n < 256; ++n) {
            CHost host(Store());
            host.SetAddress(Ipv4(10, 1, 0, 0) + n);
            host.SetTrafficControl({.enabled = true});
            AddObject(host, fmt::format("limited{}", n));
        }
        return Result::Ok;
    });
    // How long it takes is measured by the benchmarks; a test on a busy machine cannot tell.
    Install(rules);
    EXPECT_THAT(said_, ElementsAre("Are you sure you want to install filter \"OFFICE\" into agent \"gw\"?"));
    EXPECT_TRUE(TcpEchoes(site_.inside, kWeb));
    EXPECT_TRUE(TcpIsDropped(site_.inside, kTelnet));
    const QRegularExpression dated(R"(^OFFICE \d\d/\d\d/\d\d\. \d\d:\d\d:\d\d$)");
    EXPECT_TRUE(PollUntil([&] { return TextOf(Window(), "Firewall Strategy").contains(dated); }));

    const ObjectId gone = AddNetwork(Store(), "gone", Ipv4(10, 9, 0, 0), kClassC);
    AddStrategy(Store(), "BROKEN", {Pass(23)},
                Properties([&](StrategySettings& s) { s.spoofing_networks = {{gone}}; }));
    Store().RemoveObject(gone);
    EXPECT_EQ(RunAgentCommand("Install Strategy", "BROKEN"), "Failed");
    EXPECT_THAT(said_, ElementsAre(_, "Filter installation failed due to a syntax error in the filter."));
    EXPECT_TRUE(TcpIsDropped(site_.inside, kTelnet));

    EXPECT_EQ(RunAgentCommand("Suspend Operations"), "Succeded");
    EXPECT_FALSE(Find<gui::CGraphPanel>(Window()).isVisible());
    EXPECT_TRUE(TcpIsDropped(site_.inside, kWeb));
    RestartConsole();
    EXPECT_TRUE(WaitFor([&] { return Session().IsSuspended(); }));
    EXPECT_EQ(RunAgentCommand("Resume Operations"), "Succeded");
    EXPECT_TRUE(TcpEchoes(site_.inside, kWeb));
    EXPECT_EQ(RunAgentCommand("Reset Firewall Counters"), "Succeded");
}

// One that an older store could not convert is read in its own form, whose rules are the first bytes of current ones.
TEST_F(AgentWindowTest, AStrategyLeftInAnOlderFormIsInstalledAsItIs) {
    TakeControl();
    ByteWriter record;
    record.TerminatedText("Ann").U16(kNoObject).U32(0).U32(0);
    ByteWriter rule;
    EncodeFilterRule(rule, Pass(80));
    record.Append(rule.View().first(CFilter::kRuleSizeV21));
    ObjectId id = kNoObject;
    ASSERT_EQ(Store().CreateObjectEntry(ObjectType::Filter, "OLD", id), Result::Ok);
    ASSERT_EQ(Store().WriteObjectRecord(id, RecordTag::Filter, record.View()), Result::Ok);
    ASSERT_EQ(Store().SetObjectVersion(id, kStoreVersion21), Result::Ok);

    ASSERT_EQ(RunAgentCommand("Install Strategy", "OLD"), "Succeded") << reason_;
    EXPECT_TRUE(TcpEchoes(site_.inside, kWeb));
    EXPECT_TRUE(TcpIsDropped(site_.inside, kTelnet));
}

TEST_F(AgentWindowTest, EncryptionNeedsAVpnIdAndPartnersThatExist) {
    TakeControl();
    const ObjectId partner = AddPartnerAgent(Store(), "B", "192.0.2.2", "beta");
    FilterRule tunnel = Pass(80);
    tunnel.action |= kActionEncrypt;
    tunnel.tunnel = {60, 60, kAlgorithmRc4, Ipv4(192, 0, 2, 2), "B", "beta"};
    AddStrategy(Store(), "TUNNEL", {tunnel});
    Store().RemoveObject(partner);

    dialogs_.Expect("Firewall strategy", [](QDialog& editor) { editor.done(QDialog::Rejected); });
    InCommands([&](QDialog& commands) {
        Choose(commands, "Command", "Install Strategy");
        messages_.WillAnswer(Answer::Yes);
        DriveDialog([&] { Click(commands, "Execute"); },
                    [](QDialog& question) {
                        Type(Find<QLineEdit>(question), "alpha");
                        Click(question, "OK");
                    });
    });
    EXPECT_EQ(Stored().vpn_id, "alpha");
    EXPECT_THAT(messages_.Take(), ElementsAre(_, HasSubstr("The VPN partner \"B\"")));
}

TEST_F(AgentWindowTest, AStrategyWithUsersAndTunnelsGivesTheAgentPartners) {
    TakeControl();
    Install({Pass(80)});
    Click(Window(), "VPN partners");
    ASSERT_TRUE(WaitFor([&] { return Find(Window(), "VPN partners").isEnabled(); }));
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("The public keys table is empty.")));

    ChangeSettings([](QDialog& editor) { Type(editor, "Agent's VPN ID", "alpha"); });
    AddPartnerAgent(Store(), "B", "192.0.2.2", "beta");
    FilterRule tunnel = Pass(21);
    tunnel.action |= kActionEncrypt;
    tunnel.tunnel = {60, 60, kAlgorithmRc4, Ipv4(192, 0, 2, 2), "B", "beta"};
    const FilterRule by_password = Rule(AddUser(Store(), "ann", "a long secret phrase"), anywhere_,
                                        AddTcpService(Store(), "telnet", 23), kActionPass | kActionAuthenticate);
    AddStrategy(Store(), "TUNNEL", {tunnel, by_password});
    ASSERT_EQ(RunAgentCommand("Install Strategy", "TUNNEL"), "Succeded") << reason_;
    EXPECT_TRUE(TcpIsDropped(site_.inside, kWeb));

    Click(Window(), "VPN partners");
    QWidget* list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = WindowTitled("VPN partners for Agent -gw")) != nullptr; }));
    EXPECT_THAT(ColumnTexts(Find<QTableView>(*list), 1), testing::Contains("192.0.2.2"));
    EXPECT_FALSE(Find(Window(), "VPN partners").isEnabled());
    Screenshot(*list, "vpn partners real");
    Click(*list, "OK");
    EXPECT_TRUE(Find(Window(), "VPN partners").isEnabled());
}

TEST_F(AgentWindowTest, PartnersAreListedWithTheDigestsOfTheirKeys) {
    TakeControl();
    CryptProperties keys{.key_valid = true};
    std::iota(keys.key_digest.begin(), keys.key_digest.end(), 0);
    keys.partners = {{.address = Ipv4(192, 0, 2, 2), .name = "B", .key_digest = {0xAB}, .key_known = true},
                     {.address = Ipv4(192, 0, 2, 3), .name = "C"}};
    emit Session().PublicKeysReceived(keys);

    QWidget* list = WindowTitled("VPN partners for Agent -gw");
    ASSERT_TRUE(list);
    EXPECT_EQ(TextOf(*list, "Own public key digest"), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
    EXPECT_THAT(ColumnTexts(Find<QTableView>(*list), 2),
                ElementsAre("AB 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00", "-"));
    Screenshot(*list, "vpn partners");
}

TEST_F(AgentWindowTest, AnInstalledNatStrategyTranslates) {
    constexpr uint32_t kGlobal = Ipv4(192, 168, 5, 77);
    site_.outside.Must("ip route replace 192.168.5.0/24 via 192.0.2.1");
    TakeControl();
    Install({Rule(anywhere_, anywhere_, AddTcpService(Store(), "web", 80))});
    CNATStrg nat(Store());
    nat.GetAssignments(NatList::Static) = {{{AddHost(Store(), "pc", Site::kInside), ObjectType::Host},
                                            {AddHost(Store(), "global", kGlobal), ObjectType::Host}}};
    AddObject(nat, "NAT1");

    ASSERT_EQ(RunAgentCommand("Install NAT Strategy", "NAT1", "NAT"), "Succeded") << reason_;
    ASSERT_TRUE(TcpEchoes(site_.inside, kWeb));
    EXPECT_EQ(web_.Peers().back().address, kGlobal);
    EXPECT_TRUE(PollUntil([&] { return TextOf(Window(), "NAT Strategy").contains(QRegularExpression("^NAT1 \\d")); }));
    EXPECT_EQ(RunAgentCommand("Reset NAT Counters", {}, "NAT"), "Succeded");

    // A global network widened beyond /24 after the save, which Save would not take, is refused before anything is
    // sent.
    const ObjectId sixteen = AddNetwork(Store(), "sixteen", Ipv4(192, 168, 0, 0), 0xFFFFFF00);
    CNATStrg wide(Store());
    wide.GetAssignments(NatList::Dynamic) = {{{lan_, ObjectType::Network}, {sixteen, ObjectType::Network}}};
    AddObject(wide, "WIDE");
    CNetWork widened = LoadObject<CNetWork>(Store(), sixteen).value();
    widened.SetNetwork(Ipv4(192, 168, 0, 0), 0xFFFF0000);
    ASSERT_EQ(widened.SaveObjectData(), Result::Ok);
    EXPECT_NE(RunAgentCommand("Install NAT Strategy", "WIDE", "NAT"), "Succeded");
    EXPECT_THAT(reason_, HasSubstr("is wider than a global network, whose mask is 255.255.255.0"));
    ASSERT_TRUE(TcpEchoes(site_.inside, kWeb));
    EXPECT_EQ(web_.Peers().back().address, kGlobal);

    // A narrower one lends only its own hosts: the upper half of the network, not its first address.
    CNATStrg half(Store());
    half.GetAssignments(NatList::Dynamic) = {
        {{lan_, ObjectType::Network},
         {AddNetwork(Store(), "upper", Ipv4(192, 168, 5, 128), 0xFFFFFF80), ObjectType::Network}}};
    AddObject(half, "HALF");
    ASSERT_EQ(RunAgentCommand("Install NAT Strategy", "HALF", "NAT"), "Succeded") << reason_;
    ASSERT_TRUE(TcpEchoes(site_.inside, kWeb));
    EXPECT_EQ(web_.Peers().back().address, Ipv4(192, 168, 5, 129));
}

TEST_F(AgentWindowTest, LiveConnectionsAreListedByHost) {
    WatchTraffic();
    const QStringList before = RowTexts(Users(), 0);
    EXPECT_THAT(before, ElementsAre("10.0.0.5", "2", _, _, _, testing::AnyOf("http ftp ", "ftp http ")));
    ASSERT_TRUE(TcpEchoes(site_.inside, kWeb, 4000));
    EXPECT_TRUE(PollUntil([&] { return RowTexts(Users(), 0)[2].toUInt() >= before[2].toUInt() + 4000; }));

    DoubleClickCell(Users(), 0);
    DoubleClickCell(Users(), 0);
    ASSERT_EQ(Window().findChildren<QDialog*>().size(), 1);
    const QPointer details = WindowTitled("Current connection(s) for: 10.0.0.5 : 2 connection(s)");
    ASSERT_TRUE(details);
    const auto& connections = Find<QTableView>(*details);
    EXPECT_THAT(ColumnTexts(connections, 1), testing::UnorderedElementsAre("http", "ftp"));
    EXPECT_THAT(RowTexts(connections, 0), ElementsAre("192.0.2.9", _, _, _, _, "Calculating"));
    EXPECT_TRUE(PollUntil([&] { return RowTexts(connections, 0).back().endsWith(" %"); }));
    Screenshot(*details, "connections");

    DriveDialog([&] { Trigger(Window(), "Edit user"); },
                [](QDialog& editor) {
                    Type(editor, "Logical name", "it's-a-pc");
                    Screenshot(editor, "host editor");
                    Click(editor, "OK");
                });
    DriveDialog([&] { Click(Window(), "New user"); },
                [&](QDialog& dialog) {
                    ExpectRefusal(dialog, "Please specify an IP address of the user computer.", "IP address or name");
                    Type(dialog, "IP address or name", "10.0.0.5");
                    ExpectRefusal(dialog, "Object already exists in the database.", "IP address or name");
                    Type(dialog, "IP address or name", "localhost");
                    Type(dialog, "Logical name", "a-server");
                    Screenshot(dialog, "new user");
                    Click(dialog, "OK");
                    EXPECT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
                });
    emit Users().header()->sectionClicked(HostsModel::kUser);
    EXPECT_THAT(ColumnTexts(Users()), ElementsAre("a-server", "it's-a-pc"));
    emit Users().header()->sectionClicked(HostsModel::kReceived);
    EXPECT_THAT(ColumnTexts(Users()), ElementsAre("it's-a-pc", "a-server"));
    Screenshot(Frame(), "agent window");
    Trigger(Frame(), "Large icons");
    EXPECT_TRUE(Find<QListView>(Window()).isVisible());
    Screenshot(Window(), "agent window icons");
    Click(Window(), "Hide users");
    EXPECT_EQ(Find<CRealTimeConnectionView>(Window()).height(), 0);

    Trigger(Window(), "Delete user");
    EXPECT_TRUE(WaitFor([&] { return !details; }));
    RestartConsole();
    EXPECT_THAT(ColumnTexts(Users()), ElementsAre("a-server"));
}

TEST_F(AgentWindowTest, AUserCanBeSuspended) {
    WatchTraffic();
    DriveDialog([&] { Trigger(Window(), "Suspend user"); },
                [](QDialog& dialog) {
                    Screenshot(dialog, "suspend user");
                    Click(dialog, "OK");
                });
    EXPECT_TRUE(WaitFor([&] { return TcpIsDropped(site_.inside, kWeb); }));
    EXPECT_TRUE(TcpEchoes(site_.inside, kWeb, 100, {Site::kSecondInside}));
}

TEST_F(AgentWindowTest, AFailureThatNoDialogWaitsForIsShownAllTheSame) {
    WatchTraffic();
    site_.quorvane.Agent().Child().Signal(SIGSTOP);
    InCommands([&](QDialog& commands) {
        Choose(commands, "Command", "Install Strategy");
        messages_.WillAnswer(Answer::Yes);
        Click(commands, "Execute");
        messages_.Take();
        Click(commands, "Abort");
        Click(commands, "Cancel");
    });
    DriveDialog([&] { Trigger(Window(), "Suspend user"); }, [](QDialog& dialog) { Click(dialog, "OK"); });
    site_.quorvane.KillAgent();
    ASSERT_TRUE(WaitFor([&] { return !messages_.Empty(); }));
    EXPECT_THAT(messages_.Take(), ElementsAre("\"Install Strategy\" failed in agent \"gw\".\n\nCommunication error",
                                              StartsWith("\"Suspend user\" failed")));
}

TEST_F(AgentWindowTest, TheSelectionStaysWithItsConnection) {
    CRealTimeConnectionsContainer hosts(agent_, TheConsole().databases.names, TheConsole().resolver, SystemClock());
    const auto poll = [&](std::initializer_list<uint16_t> ports) {
        ConnectionsPart part{.number = 1};
        for (const uint16_t port : ports) {
            part.records.push_back({{Site::kInside, Site::kOutside, true, false, kProtocolTcp, 1030, 0, port}});
        }
        hosts.OnLastConnectionsReply(part, 64);
    };
    poll({21, 23, 80});
    ConnectionsModel connections(hosts, Site::kInside, TheConsole().settings);
    gui::CRowGridCtrl list;
    list.setModel(&connections);
    list.SetCurrentCell(1);

    poll({23, 80, 25, 110});
    EXPECT_THAT(ColumnTexts(list, 1), ElementsAre("telnet", "http", "smtp", "pop3"));
    EXPECT_EQ(list.verticalHeader()->count(), 4);
    EXPECT_THAT(list.selectionModel()->selectedRows(), ElementsAre(connections.index(0, 0)));
    poll({80});
    EXPECT_EQ(list.verticalHeader()->count(), 1);
    EXPECT_THAT(list.selectionModel()->selectedIndexes(), testing::IsEmpty());
}

TEST_F(AgentWindowTest, AConnectionCanBeSuspendedOrGivenARule) {
    WatchTraffic();
    AddTcpService(Store(), "telnet", kTelnet.port);
    DoubleClickCell(Users(), 0);
    QDialog& details = Find<QDialog>(Window());
    ClickCell(Find<QTableView>(details), 0);

    DriveDialog([&] { Click(details, "Temporary rule"); },
                [&](QDialog& commands) {
                    Click(commands, "Execute");
                    EXPECT_THAT(messages_.Take(), ElementsAre("Incorrect service object"));
                    Click(commands, "Choose Service");
                    QDialog& services = Find<QDialog>(commands);
                    Choose(Find<QTreeWidget>(services), "telnet");
                    Click(services, "Select");
                    ASSERT_TRUE(WaitFor([&] { return TextOf(commands, "Service") == "telnet"; }));
                    EXPECT_EQ(Execute(commands), "Succeded");
                });
    EXPECT_TRUE(TcpEchoes(site_.inside, kTelnet));

    DriveDialog([&] { Click(details, "Suspend connection"); }, [](QDialog& dialog) { Click(dialog, "OK"); });
    EXPECT_TRUE(WaitFor([&] { return TcpIsDropped(site_.inside, kWeb); }));
}

TEST_F(AgentWindowTest, AnAlertLeadsToARuleForJustThatService) {
    TakeControl();
    Install({Rule(lan_, anywhere_, FindOrCreateAnyService(Store()), kActionIgnore | kActionAlert)});
    QWidget& alerts = AwaitTelnetAlert();
    ClickCell(Find<QTableView>(alerts), 0);

    DriveDialog([&] { Click(alerts, "Action"); },
                [&](QDialog& commands) {
                    EXPECT_THAT(ColumnTexts(Find<QListWidget>(commands)), ElementsAre("Install Temporary Rule"));
                    Type(commands, "Lifetime", "44641");
                    Click(commands, "Execute");
                    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("1  through  44640")));
                    Type(commands, "Lifetime", "60");
                    EXPECT_EQ(Execute(commands), "Succeded");
                    Screenshot(commands, "commands temporary rule");
                });
    EXPECT_TRUE(TcpEchoes(site_.inside, kTelnet));
    EXPECT_TRUE(TcpIsDropped(site_.inside, kWeb));
    EXPECT_FALSE(Pings(site_.inside, Site::kOutside, kToBeRefused));
}

// A rule that the agent could not save is not called a success; one that it saved outlives a crash of the agent.
TEST_F(AgentWindowTest, ATemporaryRuleIsAnsweredAsSavedOnlyOnceItIs) {
    TakeControl();
    Install({Rule(lan_, anywhere_, FindOrCreateAnyService(Store()), kActionIgnore | kActionAlert)});
    QWidget& alerts = AwaitTelnetAlert();
    ClickCell(Find<QTableView>(alerts), 0);
    // A folder where the file's draft goes makes every saving fail, as a full disk does.
    const std::filesystem::path in_the_way = site_.quorvane.File("Filter.f$i") / "held";
    std::filesystem::create_directories(in_the_way);

    DriveDialog([&] { Click(alerts, "Action"); },
                [&](QDialog& commands) {
                    Type(commands, "Lifetime", "60");
                    EXPECT_NE(Execute(commands), "Succeded");
                    Screenshot(commands, "commands temporary rule not saved");
                    std::filesystem::remove_all(in_the_way.parent_path());
                    EXPECT_EQ(Execute(commands), "Succeded");
                });
    site_.quorvane.RestartAgent();
    EXPECT_TRUE(WaitFor([&] { return TcpEchoes(site_.inside, kTelnet); }));
}

TEST_F(AgentWindowTest, AnAgentThatDiesFailsTheInstallationAndIsCalledAgain) {
    TakeControl();
    AddStrategy(Store(), "OFFICE", {Pass(80)});
    site_.quorvane.Agent().Child().Signal(SIGSTOP);
    InCommands([&](QDialog& commands) {
        Choose(commands, "Command", "Install Strategy");
        messages_.WillAnswer(Answer::Yes);
        Click(commands, "Execute");
        messages_.Take();
        EXPECT_EQ(TextOf(commands, "Status"), "In progress...");
        Screenshot(commands, "commands running");
        site_.quorvane.KillAgent();
        EXPECT_TRUE(WaitFor([&] { return TextOf(commands, "Outcome") == "Failed"; }));
    });
    EXPECT_EQ(TextOf(Window(), "Activity"), "Connecting...");
    EXPECT_FALSE(Find(Window(), "Commands").isEnabled());
    Screenshot(Window(), "agent offline");

    site_.quorvane.StartAgent();
    ASSERT_TRUE(Shows("Role", "Controlling"));
    Manager observer = site_.quorvane.Connect("abcd1234");
    observer.LogIn(Role::Observer);
    const SessionList sessions = DecodeSessionList(observer.Ask(Request::GetManagersList).body).value();
    EXPECT_EQ(sessions.size() - std::ranges::count(sessions, Role::None, &SessionEntry::role), 2);

    // The window may go while its dialog stays.
    InCommands([&](QDialog& commands) {
        Choose(commands, "Command", "Clear Log File");
        site_.quorvane.KillAgent();
        ASSERT_TRUE(Shows("Activity", "Connecting..."));
        delete &Window();
        EXPECT_EQ(Execute(commands), "Failed");
    });
}

TEST_F(AgentWindowTest, ANewAgentsWindowOpensComesBackInItsPlaceAndGoesWithIt) {
    const auto will_be_warned = [&] {
        dialogs_.Expect("Default password message", [](QDialog& warning) { Click(warning, "OK"); });
    };
    Store().RemoveObject(agent_);
    will_be_warned();
    RunCommand("Agents", [&](QDialog& list) {
        DriveDialog([&] { Click(list, "New"); },
                    [&](QDialog& editor) {
                        Type(editor, "Name", "gw");
                        Type(editor, "Host address or IP name", "localhost");
                        Type(editor, "Agent's IP address as seen from the Internet", "192.0.2.1");
                        Type(editor, "Agent's VPN ID", "siteA");
                        Type(editor, "Maximal bandwidth", "128");
                        Click(editor, "Observing");
                        Type(editor, "Polling interval", "4");
                        Click(editor, "OK");
                        ASSERT_TRUE(WaitFor([&] { return !messages_.Empty(); }));
                        EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("Polling interval")));
                        Type(editor, "Polling interval", "5");
                        Click(editor, "OK");
                        EXPECT_TRUE(WaitFor([&] { return !editor.isVisible(); }));
                    });
    });
    agent_ = Store().FindObjectByName("gw", ObjectType::Agent);
    ASSERT_TRUE(Shows("Role", "Observing"));
    Window().move(40, 30);
    const QRect place = Window().geometry();

    ExitConsole();
    will_be_warned();
    StartConsole();
    ASSERT_TRUE(Shows("Role", "Observing"));
    EXPECT_EQ(Window().geometry(), place);
    EXPECT_EQ(TextOf(Window(), "Agent"), "localhost");
    EXPECT_THAT(Session().Settings(), testing::AllOf(testing::Field(&AgentSettings::address, kLoopbackAddress),
                                                     testing::Field(&AgentSettings::max_bandwidth, 128),
                                                     testing::Field(&AgentSettings::internet_address, "192.0.2.1"),
                                                     testing::Field(&AgentSettings::vpn_id, "siteA")));
    Store().RemoveObject(agent_);
    EXPECT_TRUE(WaitFor([&] { return !TheConsole().agents.FindSession(agent_); }));
}

}  // namespace
}  // namespace quorvane::test
