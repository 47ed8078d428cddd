// Strategies made in the console's windows, installed on a real gateway and tried with real traffic.

#include <fmt/format.h>

#include "console/shell/service.h"
#include "console/strategy/filter.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/gateway/gateway.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/nat_editor/nat_editor_driver.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/strategy/stored_strategies.h"
#include "tests/support/wizard/wizard_driver.h"

namespace quorvane::test {
namespace {

using namespace console;
using testing::ElementsAre;

constexpr uint32_t kClassC = 0xFFFFFF00;
constexpr Endpoint kOutsideServer{Site::kOutside, 7000};

class FirstStrategiesTest : public ConsoleTest {
protected:
    FirstStrategiesTest() {
        StartConsole();
        agent_ = AddAgent(Store(), "gw", Site::kGatewayInside);
        TakeControl(agent_);
    }
    ~FirstStrategiesTest() override { DropConsole(); }

    AgentSession& Session() { return *TheConsole().agents.FindSession(agent_); }

    // Gives the inside host one more address, and the gateway a route to it.
    void AddInsideAddress(uint32_t address) {
        site_.inside.Must(fmt::format("ip address add {}/32 dev eth0", hostadtoa(address)));
        site_.gateway.Must(fmt::format("ip route add {}/32 dev eth0", hostadtoa(address)));
        site_.outside.Must(fmt::format("ip route replace {}/32 via 192.0.2.1", hostadtoa(address)));
    }

    void Install(void (AgentSession::*install)(ObjectId, CommandDone), ObjectId strategy) {
        std::optional<CommandResult> outcome;
        (Session().*install)(strategy, [&](const CommandResult& result) { outcome = result; });
        ASSERT_TRUE(WaitFor([&] { return outcome.has_value(); }));
        ASSERT_EQ(outcome->reason, "");
    }

    // The source address with which a conversation from `local` arrives outside.
    uint32_t SeenAs(uint32_t local) {
        return TcpEchoes(site_.inside, kOutsideServer, 1000, {local}) ? outside_server_.Peers().back().address : 0;
    }

    ProtectedSite site_;
    const Host::Visit desk_{site_.inside};
    EchoServer outside_server_{site_.outside, kOutsideServer.port};
    ObjectId agent_ = kNoObject;
};

TEST_F(FirstStrategiesTest, TheGatewayDoesWhatTheWizardWasTold) {
    constexpr uint32_t kDesktop = Ipv4(192, 168, 1, 7);
    constexpr uint32_t kWebServer = Ipv4(192, 168, 1, 80);
    for (const uint32_t address : {kDesktop, kWebServer}) AddInsideAddress(address);
    const EchoServer web(site_.inside, 80);
    const EchoServer shell(site_.inside, 22);

    DrivePages([&] { Click(*Frame().Windows().FindAgentFrame(agent_), "Wizard"); },
               {[](QDialog& page) {
                    AddLocalNetwork(page, "192.168.1.7");
                    Deny(page, {"FTP", "DNS", "Email"});
                    Click(page, "Next >");
                },
                [](QDialog& page) {
                    Type(page, "HTTP address", "192.168.1.80");
                    Click(page, "Next >");
                },
                [&](QDialog& page) {
                    messages_.WillAnswer(Answer::Yes);
                    Click(page, "Finish");
                    messages_.Take();
                }});
    ASSERT_TRUE(WaitFor([&] { return !messages_.Empty(); }));
    ASSERT_THAT(messages_.Take(), ElementsAre("The strategy has been successfully installed."));
    EXPECT_EQ(LoadObject<CFilter>(Store(), Store().FindObjectByName("Strateg1", ObjectType::Filter))->Rules().size(),
              3u);

    EXPECT_TRUE(TcpEchoes(site_.outside, {kWebServer, 80}));
    EXPECT_TRUE(Pings(site_.outside, kDesktop));
    EXPECT_TRUE(TcpIsDropped(site_.outside, {kWebServer, 22}));
    EXPECT_TRUE(TcpIsDropped(site_.outside, {kDesktop, 80}));
    EXPECT_EQ(SeenAs(kDesktop), kDesktop);
}

TEST_F(FirstStrategiesTest, TheGatewayTranslatesAsTheNatEditorSays) {
    constexpr uint32_t kStatic = Ipv4(10, 0, 1, 10);
    constexpr uint32_t kDynamic = Ipv4(10, 0, 2, 5);
    constexpr uint32_t kShared = Ipv4(10, 0, 3, 5);
    constexpr uint32_t kUnassigned = Ipv4(10, 0, 4, 1);
    constexpr AddressRange kPool{Ipv4(192, 0, 2, 100), Ipv4(192, 0, 2, 110)};
    for (const uint32_t address : {kStatic, kDynamic, kShared, kUnassigned}) AddInsideAddress(address);
    // The global addresses lie on the outer link, where nothing answers ARP for them.
    for (const char* global : {"192.0.2.10/32", "192.0.2.96/28", "192.0.2.200/32"})
        site_.outside.Must(fmt::format("ip route add {} via 192.0.2.1", global));
    AddHost(Store(), "Server", kStatic);
    AddHost(Store(), "Public", Ipv4(192, 0, 2, 10));
    AddNetwork(Store(), "Sales", kDynamic & kClassC, kClassC);
    AddRange(Store(), "Pool", kPool.first, kPool.last);
    AddNetwork(Store(), "Guests", kShared & kClassC, kClassC);
    AddHost(Store(), "Shared", Ipv4(192, 0, 2, 200));
    const ObjectId anywhere = AddRange(Store(), "ANY", 1, 0xFFFFFFFF);
    Install(&AgentSession::InstallFirewallStrategy,
            AddStrategy(Store(), "OPEN", {Rule(anywhere, anywhere, FindOrCreateAnyService(Store()))}));
    ASSERT_EQ(SeenAs(kUnassigned), kUnassigned);

    RunCommand("NAT strategies", [](QDialog& list) {
        DriveDialog([&] { Click(list, "New"); },
                    [](QDialog& editor) {
                        Type(editor, "Name", "NAT1");
                        SetChecked(editor, "Allows all non-assigned traffic to pass", false);
                        Assign(TurnToPage(editor, "Static assignments"), 0, "Server", "Public");
                        Assign(TurnToPage(editor, "Dynamic assignments"), 0, "Sales", "Pool");
                        Assign(TurnToPage(editor, "Single address assignments"), 0, "Guests", "Shared");
                        Click(editor, "OK");
                    });
    });
    Install(&AgentSession::InstallNatStrategy, Store().FindObjectByName("NAT1", ObjectType::NatStrategy));

    EXPECT_EQ(SeenAs(kStatic), Ipv4(192, 0, 2, 10));
    EXPECT_THAT(SeenAs(kDynamic), testing::AllOf(testing::Ge(kPool.first), testing::Le(kPool.last)));
    EXPECT_EQ(SeenAs(kShared), Ipv4(192, 0, 2, 200));
    EXPECT_TRUE(TcpIsDropped(site_.inside, kOutsideServer, {kUnassigned}));
}

}  // namespace
}  // namespace quorvane::test
