// The agent program, from its start to its stop.

#include <gmock/gmock.h>

#include "common/install_directory.h"
#include "platform/control_server.h"
#include "platform/files.h"
#include "platform/socket.h"
#include "platform/system_log.h"
#include "protocol/property_messages.h"
#include "tests/support/eventually.h"
#include "tests/support/gateway/gateway.h"
#include "tests/support/lab/traffic.h"

namespace quorvane::test {
namespace {

using testing::AllOf;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class AgentLife : public testing::Test {
protected:
    Job RunAgent(const std::vector<std::string>& arguments = {}) { return host.Start(gateway.File("Vek"), arguments); }

    Host host;
    Gateway gateway{host, ""};
};

TEST_F(AgentLife, StartsOnceAndStopsInOrder) {
    gateway.Start();
    EXPECT_TRUE(gateway.Agent().WaitForOutput("None of Quorvane Drivers encountered ! ! !"));
    EXPECT_EQ(std::filesystem::file_size(gateway.File("IN_QUORV.log")), 256064u);

    Job second = RunAgent();
    EXPECT_EQ(second.Finish(), 1);
    EXPECT_THAT(second.Output(), HasSubstr("Error 1 creating the Main_Quorvane_Semaphore."));

    Manager commander = gateway.Commander();
    EXPECT_EQ(gateway.StopAgent(), 0);
    EXPECT_THAT(gateway.Agent().Output(),
                testing::ContainsRegex("4500 msec.*3000 msec.*1500 msec.*processor completed"));

    // The first start finds no saved settings yet, which is no failure to log.
    gateway.StartAgent();
    EXPECT_THAT(IdsOf(gateway.Commander().FetchLog()),
                ElementsAre(LogId::AgentStarted, LogId::ManagerLogIn, LogId::BecameCommander, LogId::ManagerLogOut,
                            LogId::AgentStopped, LogId::AgentStarted, LogId::ManagerLogIn, LogId::BecameCommander));
}

TEST_F(AgentLife, ANewKeyOutlastsACrashAndTheCommanderPasswordDoesNot) {
    gateway.Start();
    Manager commander = gateway.Commander();
    EXPECT_EQ(commander.Ask(Request::SetCryptionKey, EncodeKeyBody("K3y-2024")).code, Reply::Ok);
    EXPECT_EQ(std::filesystem::status(gateway.File("QuorSyst.ini")).permissions(), std::filesystem::perms(0600));
    gateway.RestartAgent();

    // Nothing that was deciphered under the real key may come back in the clear.
    const Response refusal = gateway.Connect().LogIn(Role::Commander);
    EXPECT_EQ(refusal.code, Reply::DecryptionFailed);
    EXPECT_THAT(Bytes(refusal.frame.begin() + 31, refusal.frame.end()), AllOf(testing::SizeIs(17), Each(0)));

    EXPECT_NO_THROW(gateway.Connect("K3y-2024").LogInAsCommander("another one"));
}

TEST(AgentWithItsDriver, StartsOnceAndAgainAtOnceAfterAKill) {
    ProtectedSite site;
    Gateway& gateway = site.quorvane;
    EXPECT_THAT(gateway.Agent().Output(), HasSubstr("The QUORVANE PROCESSOR (Version 2.20) has started successfully."));
    EXPECT_EQ(std::filesystem::file_size(gateway.File("IN_QUORV.log")), 256064u);
    Job second = site.gateway.Start(gateway.File("Vek"), {});
    EXPECT_EQ(second.Finish(), 1);

    gateway.KillAgent();
    const auto since = std::chrono::steady_clock::now();
    gateway.StartAgent();
    EXPECT_LT(std::chrono::steady_clock::now() - since, std::chrono::seconds(5))
        << "nothing of the dead one is waited for";
    EXPECT_NO_THROW(gateway.Commander());
}

TEST_F(AgentLife, APortInUseFailsTheStart) {
    const struct {
        UniqueFd (*occupy)();
        const char* text;
    } cases[] = {
        {[] { return ListenTcp({.port = 1500}); }, "Unknown Error launching the Auxiliary Process."},
        {[] { return OpenUdp({.port = 1501}); }, "Error initializing TCP/IP communication."},
    };
    for (const auto& [occupy, text] : cases) {
        const UniqueFd socket = host.In(occupy);
        Job agent = RunAgent();
        EXPECT_EQ(agent.Finish(), 1);
        EXPECT_THAT(agent.Output(), HasSubstr(text));
        EXPECT_FALSE(std::filesystem::exists(gateway.File("QuorSyst.ini")));
    }
}

TEST(AgentWithItsDriver, KeepsAPortThatAConsoleCanFind) {
    ProtectedSite site;
    Gateway& gateway = site.quorvane;
    FirewallProperties properties;
    properties.settings.params.agent_tcp_port = 0;
    {
        Manager commander = gateway.Commander();
        EXPECT_THAT(commander.AskInParts(Request::LoadFwProperties, EncodePropertyMessages(properties)),
                    Each(Reply::IncorrectData));
        // A port that another program holds is refused: the driver would pass the outside's calls to that program,
        // and the UDP link, which moves at once, would stop.
        const EchoServer other_program(site.gateway, 2222);
        const UniqueFd udp_taken = site.gateway.In([] { return OpenUdp({.port = 1601}); });
        ASSERT_TRUE(udp_taken);
        for (const auto& [tcp, udp] : {std::pair<uint16_t, uint16_t>{2222, 1501}, {1500, 1601}}) {
            properties.settings.params.agent_tcp_port = tcp;
            properties.settings.params.agent_udp_port = udp;
            EXPECT_EQ(commander.AskInParts(Request::LoadFwProperties, EncodePropertyMessages(properties)).front(),
                      Reply::PropertyIncorrect)
                << tcp << " " << udp;
        }
        EXPECT_TRUE(TcpIsDropped(site.outside, {Site::kGatewayOutside, 2222}));
        properties.settings.params.agent_udp_port = 1501;
        properties.settings.params.agent_tcp_port = 1600;
        EXPECT_EQ(commander.AskInParts(Request::LoadFwProperties, EncodePropertyMessages(properties)).front(),
                  Reply::NeedMore);
        // The agent listens there from its next start. Until then the way in stays where it listens, and a program
        // that takes the new port meanwhile is not reached from outside.
        const EchoServer early_taker(site.gateway, 1600);
        EXPECT_TRUE(TcpIsDropped(site.outside, {Site::kGatewayOutside, 1600}));
        EXPECT_FALSE(TcpIsDropped(site.outside, {Site::kGatewayOutside, kDefaultAgentTcpPort}));
    }

    // A port that is taken at the next start leaves the agent on the one that consoles know.
    const UniqueFd taken = site.gateway.In([] { return ListenTcp({.port = 1600}); });
    ASSERT_TRUE(taken);
    gateway.RestartAgent();
    EXPECT_NO_THROW(gateway.Commander());
    EXPECT_TRUE(TcpIsDropped(site.outside, {Site::kGatewayOutside, 1600}));
    const ScopedEnv installation = gateway.Enter();
    EXPECT_THAT(AsText(ReadFile(SystemLogFile()).value_or(Bytes())),
                HasSubstr("The agent's TCP port 1600 cannot be used; it uses port 1500."));
}

// A stopped agent holds none of its ports: a program that takes one is not reached from outside past the rules.
TEST(AgentWithItsDriver, LeavesNoWayInWhenItStops) {
    ProtectedSite site;
    Gateway& gateway = site.quorvane;
    const Endpoint agent_tcp{Site::kGatewayOutside, kDefaultAgentTcpPort};
    EXPECT_FALSE(TcpIsDropped(site.outside, agent_tcp));
    EXPECT_EQ(gateway.StopAgent(), 0);
    {
        const EchoServer tcp_taker(site.gateway, kDefaultAgentTcpPort);
        const EchoServer udp_taker(site.gateway, kDefaultAgentUdpPort);
        EXPECT_TRUE(TcpIsDropped(site.outside, agent_tcp));
        EXPECT_FALSE(UdpEchoes(site.outside, {Site::kGatewayOutside, kDefaultAgentUdpPort}, 100, {}, kToBeRefused));
    }
    gateway.StartAgent();
    EXPECT_FALSE(TcpIsDropped(site.outside, agent_tcp));
}

TEST_F(AgentLife, AMissingOrAnotherDriverFailsTheStart) {
    const ScopedEnv installation = gateway.Enter();
    ASSERT_TRUE(DriverParametersKey().Set(kInstallSetValue, kAllFacilities));
    Job without = RunAgent();
    EXPECT_EQ(without.Finish(), 1);
    EXPECT_THAT(without.Output(), HasSubstr("Error opening the Quorvane driver \"MORVI\""));

    struct NewerDriver : ControlHandler {
        Reply DeviceControlDispatch(uint32_t, ByteView, size_t) override { return {ControlStatus::Success, version}; }
        bool HasQueued(DriverQueue) const override { return false; }
        const Bytes version = {0x21, 0x02, 0, 0};
    } driver;
    const auto server = ControlServer::Listen(driver);
    Job beside = RunAgent();
    ASSERT_TRUE(Eventually([&] {
        server->Serve();
        return !beside.Child().Running();
    }));
    EXPECT_EQ(beside.Finish(), 1);
    EXPECT_THAT(beside.Output(), HasSubstr("VersionID=2.21 instead of 2.20"));
}

TEST(AgentFacilities, OnlyTheInstalledOnesAreOffered) {
    ProtectedSite site(MaskOf(Facility::Firewall));
    EXPECT_THAT(site.quorvane.Agent().Output(),
                HasSubstr("------ Network Address Translation (NAT) has not been installed"));
    Manager commander = site.quorvane.Commander();
    EXPECT_EQ(commander.Ask(Request::GetFwCounters).header.facilities, MaskOf(Facility::Firewall));
    EXPECT_EQ(commander.Ask(Request::LoadNatMainSettings).code, Reply::DriverAbsent);
    EXPECT_EQ(site.quorvane.Session(Role::Observer).Ask(Request::LoadNatMainSettings).code, Reply::PrivilegeTooLow);
    EXPECT_EQ(site.quorvane.Session(Role::RemoteDiagnostics).Ask(Request::LoadFwFilter).code, Reply::PrivilegeTooLow);
}

TEST_F(AgentLife, SwitchesShowTheUsageAndUnlockTheKeyboard) {
    Job usage = RunAgent({"/?"});
    EXPECT_EQ(usage.Finish(), 0);
    EXPECT_THAT(usage.Output(), AllOf(HasSubstr("QUORVANE [-H] [-D[<value>]]"), HasSubstr("20 - Dial-Up")));

    gateway.Start({"-x", "/d1f"});
    gateway.Agent().Type("-d\n");
    EXPECT_TRUE(gateway.Agent().WaitForOutput("DebugInfo print mask:       1f (10+8+4+2+1)"));
}

TEST_F(AgentLife, TheKeyboardIsLockedUntilTheKeyIsTyped) {
    gateway.Start();
    gateway.Agent().Type("-l\n-!wrongkey\n-l\n-!" + DefaultKey() + "\nnoise\x1b-x\bzt7\n");
    ASSERT_TRUE(gateway.Agent().WaitForOutput("Time sleep run client = 7 seconds"));
    EXPECT_THAT(gateway.Agent().Output(),
                AllOf(HasSubstr("Display this Help text"), Not(HasSubstr("session(s)")), Not(HasSubstr(DefaultKey()))));

    gateway.Agent().Type("-l\n");
    EXPECT_TRUE(gateway.Agent().WaitForOutput("0 Quorvane session(s)"));

    // The end of its input is not the end of the agent.
    gateway.Agent().CloseInput();
    EXPECT_NO_THROW(gateway.Commander());
}

}  // namespace
}  // namespace quorvane::test
