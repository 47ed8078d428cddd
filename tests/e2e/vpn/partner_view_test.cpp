// From an encryption rule in the console to a tunnel between two real gateways, and their keys back to the console.

#include <QPointer>

#include "console/shell/agent_keys.h"
#include "platform/gui/row_grid.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/strategy/stored_strategies.h"
#include "tests/support/tunnel/two_sites.h"

namespace quorvane::test {
namespace {

using namespace console;
using testing::ElementsAre;

struct KeysShown {
    QString own;
    QStringList partners;  // in the order of the console's agents
};

class PartnerView : public ConsoleTest {
protected:
    PartnerView() {
        StartConsole();
        a_ = AddGateway("A", sites_.a, "alpha");
        b_ = AddGateway("B", sites_.b, "beta");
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
    Install(a_, "TO-B", through(sites_.b, "B", "beta"));
    sites_.AwaitAnnouncement(sites_.a);
    Install(b_, "TO-A", through(sites_.a, "A", "alpha"));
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

}  // namespace
}  // namespace quorvane::test
