// From an encryption rule in the console to a tunnel between two real gateways, and their keys back to the console.

#include <regex>

#include <QListWidget>
#include <QPointer>

#include "console/shell/agent_keys.h"
#include "platform/files.h"
#include "platform/gui/row_grid.h"
#include "protocol/ip.h"
#include "protocol/partner_messages.h"
#include "protocol/record_codec.h"
#include "protocol/user_file.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/rule_editing/rule_editing.h"
#include "tests/support/strategy/stored_strategies.h"
#include "tests/support/tunnel/two_sites.h"

namespace quorvane::test {
namespace {

using namespace console;
using enum RuleColumn;
using testing::ElementsAre;

struct KeysShown {
    QString own;
    QStringList partners;  // in the order of the console's agents
};

class PartnerView : public ConsoleTest {
protected:
    PartnerView() {
        // The agent prints each request that it is sent.
        sites_.GatewayOf(sites_.a).RestartAgent({"-D1"});
        StartConsole();
        a_ = AddGateway("GW1", sites_.a, "alpha");
        b_ = AddGateway("GW2", sites_.b, "beta");
        AddPartnerAgent(Store(), "WIRE", hostadtoa(TwoSites::kWire), "wire");
        TakeControl(a_);
        TakeControl(b_);
    }
    ~PartnerView() override { DropConsole(); }

    ObjectId AddGateway(const std::string& name, const Branch& branch, const std::string& vpn_id) {
        const ObjectId agent = AddAgent(Store(), name, branch.Address());
        WriteAgentInternetIP(Store(), agent, hostadtoa(branch.Address()));
        WriteAgentEntity(Store(), agent, vpn_id);
        return agent;
    }

    void Install(ObjectId agent, const std::string& name, const FilterRule& rule) {
        std::optional<CommandResult> result;
        TheConsole().agents.FindSession(agent)->InstallFirewallStrategy(
            AddStrategy(Store(), name, {rule}), [&](const CommandResult& outcome) { result = outcome; });
        ASSERT_TRUE(WaitFor([&] { return result.has_value(); }));
        ASSERT_EQ(result->reason, "");
    }

    QWidget& AskForKeys(ObjectId agent) {
        QWidget& window = *Frame().Windows().FindAgentFrame(agent);
        EXPECT_TRUE(WaitFor([&] { return Find(window, "VPN partners").isEnabled(); }));
        Click(window, "VPN partners");
        return window;
    }

    KeysShown Keys(ObjectId agent) {
        QWidget& window = AskForKeys(agent);
        EXPECT_TRUE(WaitFor([&] { return window.findChild<QDialog*>() != nullptr; }));
        const QPointer dialog = &Find<QDialog>(window);
        Screenshot(*dialog, "vpn_partner_keys");
        const KeysShown shown{TextOf(*dialog, "Own public key digest"), ColumnTexts(Find<gui::CellGrid>(*dialog), 2)};
        Click(*dialog, "OK");
        delete dialog;
        return shown;
    }

    // The requests that strategies are sent in, in the order that gateway A's agent took them, each once.
    std::vector<int> StrategyRequestsOfA() {
        static const std::regex command("Comnd=([0-9a-f]{4})");
        const std::string output = sites_.GatewayOf(sites_.a).Agent().Output();
        std::vector<int> codes;
        for (auto it = std::sregex_iterator(output.begin(), output.end(), command); it != std::sregex_iterator();
             ++it) {
            const int code = std::stoi((*it)[1].str(), nullptr, 16);
            const bool strategy = std::ranges::find(kStrategyRequests, Request{static_cast<uint16_t>(code)}) !=
                                  std::end(kStrategyRequests);
            if (strategy && (codes.empty() || codes.back() != code)) codes.push_back(code);
        }
        return codes;
    }

    static constexpr Request kStrategyRequests[] = {Request::LoadFwProperties, Request::LoadFwFilter,
                                                    Request::LoadAuthFilter, Request::LoadComplexFilter,
                                                    Request::LoadCryptProperties};

    PartnerSites sites_;
    Host::Visit visit_{sites_.wire};
    ObjectId a_, b_;
};

TEST_F(PartnerView, EachAgentShowsTheDigestThatTheOtherCallsItsOwn) {
    const uint32_t mask = Ipv4(255, 255, 255, 0);
    const Endpoint web{sites_.b.InsideAddress(), 80};
    const FilterRule plain =
        Rule(AddNetwork(Store(), "NET-A", sites_.a.Network(), mask),
             AddNetwork(Store(), "NET-B", sites_.b.Network(), mask), AddTcpService(Store(), "HTTP", web.port));
    const auto through = [&](const Branch& partner, const char* name, const char* vpn_id) {
        FilterRule rule = plain;
        rule.action |= kActionEncrypt;
        rule.tunnel = {60, 30, kAlgorithmRc4, partner.Address(), name, vpn_id};
        return rule;
    };
    Install(a_, "TO-B", through(sites_.b, "GW2", "beta"));
    sites_.AwaitAnnouncement(sites_.a);
    Install(b_, "TO-A", through(sites_.a, "GW1", "alpha"));
    sites_.AwaitAnnouncement(sites_.b);
    sites_.RepeatAnnouncement(sites_.a);

    // The answers have no rule of their own, and must take the tunnel too.
    const EchoServer server(sites_.b.inside, web.port);
    EXPECT_TRUE(TcpEchoes(sites_.a.inside, web));
    EXPECT_TRUE(WaitFor([&] { return Keys(a_).partners.count("-") == 1 && Keys(b_).partners.count("-") == 1; }));
    const KeysShown a = Keys(a_);
    const KeysShown b = Keys(b_);
    EXPECT_THAT(a.own.toStdString(), testing::MatchesRegex("([0-9A-F]{2} ){15}[0-9A-F]{2}"));
    EXPECT_THAT(a.partners, ElementsAre(a.own, b.own, "-"));
    EXPECT_EQ(b.partners, a.partners);

    Install(a_, "PLAIN", plain);
    messages_.Take();
    AskForKeys(a_);
    std::vector<std::string> messages;
    EXPECT_TRUE(WaitFor([&] { return !(messages = messages_.Take()).empty(); }));
    EXPECT_THAT(
        messages,
        ElementsAre("The agent's strategy does not contain any encryption rule. The public keys table is empty."));
}

TEST_F(PartnerView, AUserAndATunnelMadeInTheEditorReachTheAgentInOrder) {
    const uint32_t mask = Ipv4(255, 255, 255, 0);
    const Endpoint web{sites_.b.InsideAddress(), 80};
    const ObjectId net_a = AddNetwork(Store(), "NET-A", sites_.a.Network(), mask);
    const ObjectId net_b = AddNetwork(Store(), "NET-B", sites_.b.Network(), mask);
    const ObjectId http = AddTcpService(Store(), "HTTP", web.port);
    AddHost(Store(), "WEB", web.address);
    AddUser(Store(), "USER1", "phrase");
    AddStrategy(Store(), "OFFICE", {Rule(net_a, net_b, http), Rule(net_a, net_b, http)});

    RunCommand("Firewall strategies", [&](QDialog& list) {
        DriveDialog([&] { Click(list, "Edit"); },
                    [&](QDialog& editor) {
                        Pick(editor, 0, Source, "USER1");
                        Pick(editor, 0, Destination, "WEB");
                        EditCell(editor, 0, Action, [](QDialog& action) {
                            Type(action, "with an access for", "45");
                            Click(action, "OK");
                        });
                        EditCell(editor, 1, Action, [](QDialog& action) {
                            Click(action, "Encryption");
                            Choose(action, "with algoritm", "RSA/RC4");
                            Choose(action, "Partner agent", "GW2");
                            Screenshot(action, "user_and_tunnel_action");
                            Click(action, "OK");
                        });
                        Screenshot(editor, "user_and_tunnel_editor");
                        messages_.WillAnswer(Answer::Yes);
                        DriveDialog([&] { Click(editor, "OK"); },
                                    [&](QDialog& install) {
                                        auto& agents = Find<QListWidget>(install);
                                        agents.setCurrentItem(agents.findItems("GW1", Qt::MatchContains).at(0));
                                        Screenshot(install, "user_and_tunnel_install");
                                        Click(install, "Install");
                                        EXPECT_TRUE(WaitFor([&] { return !install.isVisible(); }));
                                    });
                    });
    });
    EXPECT_THAT(messages_.Take(), ElementsAre("Would you like to install OFFICE strategy into agent ?",
                                              "The strategy has been installed"));
    EXPECT_THAT(StrategyRequestsOfA(), ElementsAre(39, 29, 53, 8));

    // The access time is the source's last address of the user's record.
    const Bytes file = ReadFile(sites_.GatewayOf(sites_.a).File(kUserFileName)).value();
    const UserFile users = Decoded(DecodeUserFile, file).value();
    ASSERT_EQ(users.records.size(), 1);
    EXPECT_EQ(users.records[0].user, "USER1");
    const size_t record = file.size() - AgentAuthRule::kSize;
    EXPECT_EQ(ByteReader(ByteView(file).subspan(record + 8)).U32(), 45u);

    sites_.AwaitAnnouncement(sites_.a);
    FilterRule from_a = Rule(net_a, net_b, http);
    from_a.action |= kActionEncrypt;
    from_a.tunnel = {60, 30, kAlgorithmRc4, sites_.a.Address(), "GW1", "alpha"};
    Install(b_, "TO-A", from_a);
    sites_.AwaitAnnouncement(sites_.b);
    sites_.RepeatAnnouncement(sites_.a);

    const UniqueFd eavesdropper = sites_.b.gateway.In([] { return OpenRawIp(kProtocolIpsec); });
    const EchoServer server(sites_.b.inside, web.port);
    EXPECT_TRUE(TcpEchoes(sites_.a.inside, web));
    Bytes overheard(2000);
    ASSERT_EQ(WaitReadable(eavesdropper.Get(), kToPass), IoResult::Done);
    overheard.resize(ReceiveDatagram(eavesdropper.Get(), overheard).value().size);
    const EncipheredFrame frame = DecodeEncipheredFrame(ByteView(overheard).subspan(20)).value();
    EXPECT_EQ(frame.algorithm, 2u) << "RC4";
}

}  // namespace
}  // namespace quorvane::test
