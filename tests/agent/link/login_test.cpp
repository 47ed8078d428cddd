// Who gets a session, and how long it lasts.

#include <netinet/in.h>
#include <sys/socket.h>

#include "common/install_directory.h"
#include "platform/socket.h"
#include "protocol/device_control.h"
#include "protocol/property_messages.h"
#include "protocol/record_codec.h"
#include "tests/agent/link/running_agent.h"
#include "tests/support/driver/local_driver.h"
#include "tests/support/eventually.h"

namespace quorvane::agent {
namespace {

using namespace std::chrono_literals;
using test::Eventually;
using test::Manager;
using Login = RunningAgent;

TEST_F(Login, OneCommanderAtATimeAndTheFirstPasswordHolds) {
    Manager first = Connect();
    EXPECT_EQ(first.LogIn(Role::Commander).code, Reply::NeedMore);
    EXPECT_EQ(first.Ask(Request::ClearLog).code, Reply::PrivilegeTooLow);
    EXPECT_EQ(first.Ask(Request::TurnToCommander, EncodePasswordBody("")).code, Reply::WrongCommanderPassword);
    EXPECT_EQ(first.Ask(Request::TurnToCommander, EncodePasswordBody("alpha")).code, Reply::Ok);
    EXPECT_EQ(first.Ask(Request::ClearLog).code, Reply::Ok);

    Manager second = Connect();
    const test::Response refusal = second.LogIn(Role::Commander);
    EXPECT_EQ(refusal.code, Reply::OnlyOneCommander);
    const SessionList list = DecodeSessionList(refusal.body).value();
    ASSERT_EQ(list.size(), 9u);
    EXPECT_EQ(list[0], (SessionEntry{kLoopbackAddress, Role::Commander, uint32_t(clock.Now())}));
    EXPECT_TRUE(second.WaitForHangUp());

    first.LogOut();
    Manager third = Session(Role::CommanderPretender);
    EXPECT_EQ(third.Ask(Request::TurnToCommander, EncodePasswordBody("beta")).code, Reply::WrongCommanderPassword);
    EXPECT_EQ(third.Ask(Request::TurnToCommander, EncodePasswordBody("alpha")).code, Reply::Ok);
    EXPECT_EQ(third.Ask(Request::ChangeCommanderPassword, EncodePasswordBody("gamma")).code, Reply::Ok);
    third.LogOut();
    EXPECT_NO_THROW(Connect().LogInAsCommander("gamma"));
}

TEST_F(Login, NoMixtureOfRoleBitsMakesACommander) {
    for (const uint32_t bits : {0x40000001u, 0x70000000u, 0xFFFFFFFEu, 0xC0000000u}) {
        Manager manager = Connect();
        EXPECT_EQ(manager.LogIn(Role{bits}).code, Reply::NeedMore) << bits;
        EXPECT_EQ(manager.Ask(Request::ClearLog).code, Reply::PrivilegeTooLow) << bits;
        manager.LogOut();
    }
}

TEST_F(Login, AFaultyFirstFrameIsAnsweredAndDropped) {
    const struct {
        const char* name;
        void (*plain)(Message&);
        void (*sealed)(Bytes&);
        Reply reply;
    } cases[] = {
        {"old version", [](Message& m) { m.header.version = 0x021F; }, nullptr, Reply::WrongVersion},
        {"long body", [](Message& m) { m.body.resize(8); }, nullptr, Reply::IncorrectData},
        {"no body", [](Message& m) { m.body.clear(); }, nullptr, Reply::IncorrectData},
        {"another request", [](Message& m) { m.header.record_id = 33; }, nullptr, Reply::IncorrectData},
        {"marked as clear", [](Message& m) { m.header.sync_code = 4; }, nullptr, Reply::IncorrectData},
        {"60000 bytes announced", [](Message& m) { m.body.resize(60000); }, [](Bytes& f) { f.resize(48); },
         Reply::IncorrectData},
        {"unknown emblem", nullptr, [](Bytes& f) { f[3] ^= 1; }, Reply::IncorrectEmblem},
        {"damaged", nullptr, [](Bytes& f) { f[50] ^= 1; }, Reply::DecryptionFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Manager manager = Connect();
        Message login = manager.NewRequest(Request::LogIn, EncodeLoginBody(Role::Observer));
        if (c.plain != nullptr) c.plain(login);
        Bytes frame = manager.Seal(login);
        if (c.sealed != nullptr) c.sealed(frame);
        manager.SendBytes(frame);
        EXPECT_EQ(manager.NextReply().code, c.reply);
        EXPECT_TRUE(manager.WaitForHangUp());
    }
}

TEST_F(Login, TwoSlotsAreKeptForStatistics) {
    std::vector<Manager> sessions;
    for (int i = 0; i < 5; ++i) sessions.push_back(Session(Role::Observer));
    const test::Response sixth = Connect().LogIn(Role::Observer);
    EXPECT_EQ(sixth.code, Reply::LackOfResources);
    EXPECT_EQ(DecodeSessionList(sixth.body)->size(), 8u);

    for (const Role role : {Role::StatisticsReceiver, Role::RemoteDiagnostics}) {
        sessions.push_back(Session(role));
        if (role == Role::StatisticsReceiver) sessions.push_back(Session(role));
        EXPECT_EQ(Connect().LogIn(role).code, Reply::LackOfResources);
    }

    // Hanging up is enough to make room.
    sessions.erase(sessions.begin());
    EXPECT_EQ(Connect().LogIn(Role::Observer).code, Reply::Ok);
}

TEST_F(Login, SilentCallersHoldUpNobodyAndAreDroppedAfterTenSeconds) {
    std::vector<Manager> silent;
    for (int i = 0; i < 100; ++i) silent.push_back(Connect());

    Manager slow = Connect();
    const Bytes login = slow.Seal(slow.NewRequest(Request::LogIn, EncodeLoginBody(Role::Observer)));
    slow.SendBytes(ByteView(login).first(20));
    Session(Role::Observer);
    slow.SendBytes(ByteView(login).subspan(20));
    EXPECT_EQ(slow.NextReply().code, Reply::Ok);

    clock.Advance(10s);
    for (Manager& caller : silent) ASSERT_TRUE(caller.WaitForHangUp());
    EXPECT_EQ(slow.Ask(Request::GetManagersList).code, Reply::Ok);
}

TEST_F(Login, TenMinutesOfSilenceEndASession) {
    Manager quiet = Session(Role::Observer);
    Manager watcher = Session(Role::RemoteDiagnostics);
    const auto time_left = [&] {
        const std::string table = watcher.Diagnose("-l");
        return std::stoi(table.substr(table.find(" sec left   Last") - 3));  // of the first session listed
    };
    ASSERT_TRUE(Eventually([&] { return time_left() == 600; }));
    clock.Advance(599s);
    EXPECT_EQ(time_left(), 1);
    clock.Advance(1s);
    EXPECT_TRUE(quiet.WaitForHangUp());
}

TEST_F(Login, TheSelfTestMovesTheListenerToANewPort) {
    Manager old_session = Session(Role::Observer);
    services.configuration.Change([](MainSettings& settings) { settings.tcp_port = 1600; });
    clock.Advance(600s);
    const Endpoint moved{kLoopbackAddress, 1600};
    ASSERT_TRUE(Eventually([&] { return bool(ConnectTcp(moved, 1s)); }));
    EXPECT_EQ(Manager(host, moved).LogIn(Role::Observer).code, Reply::Ok);
    EXPECT_TRUE(old_session.WaitForHangUp());
    EXPECT_FALSE(ConnectTcp(kTcpPort, 1s));
}

// The agent with its firewall, on the driver logic.
struct FirewallDriver {
    test::LocalDriver driver{MaskOf(Facility::Firewall)};
};

class ListenerAndDriver : public FirewallDriver, public RunningAgent {
protected:
    void SetUp() override {
        ASSERT_TRUE(DriverParametersKey().Set(kInstallSetValue, MaskOf(Facility::Firewall)));
        driver.Listen();
        RunningAgent::SetUp();
    }

    // The agent's TCP port, which the driver lets the outside reach past every rule.
    uint16_t OpenedPort() {
        return Field(Decoded(DecodeFwParams, driver.Call(kIoctlFwGetParams, {}, FwParams::kSize).value()))
            .agent_tcp_port;
    }

    Reply MoveTo(uint16_t port, Endpoint listener) {
        Manager commander(host, listener);
        commander.LogInAsCommander();
        FirewallProperties properties;
        properties.settings.params.agent_tcp_port = port;
        return commander.AskInParts(Request::LoadFwProperties, EncodePropertyMessages(properties)).front();
    }
};

// Another program may take a port that the agent does not hold, and the outside would reach it.
TEST_F(ListenerAndDriver, TheDriverOpensThePortThatTheListenerHolds) {
    EXPECT_EQ(OpenedPort(), kDefaultAgentTcpPort);
    EXPECT_EQ(MoveTo(1600, kTcpPort), Reply::NeedMore);
    EXPECT_EQ(OpenedPort(), kDefaultAgentTcpPort) << "before the listener moves";
    clock.Advance(600s);
    const Endpoint moved{kLoopbackAddress, 1600};
    ASSERT_TRUE(Eventually([&] { return bool(ConnectTcp(moved, 1s)); }));
    EXPECT_TRUE(Eventually([&] { return OpenedPort() == 1600; }));

    EXPECT_EQ(MoveTo(1700, moved), Reply::NeedMore);
    // Another program binds it before it listens, so that the self-test's call is refused at once.
    const UniqueFd other_program(socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in taken{.sin_family = AF_INET, .sin_port = htons(1700), .sin_addr = {}, .sin_zero = {}};
    ASSERT_EQ(bind(other_program.Get(), reinterpret_cast<const sockaddr*>(&taken), sizeof taken), 0);
    clock.Advance(600s);
    ASSERT_TRUE(Eventually([&] { return bool(ConnectTcp(kTcpPort, 1s)); })) << "back on the default port";
    EXPECT_TRUE(Eventually([&] { return OpenedPort() == kDefaultAgentTcpPort; }));
}

// The UDP link moves within a second of the request; a program may take the new port first.
TEST_F(ListenerAndDriver, TheDriverOpensTheUdpPortThatTheLinkHolds) {
    const auto opened = [&] {
        return Field(Decoded(DecodeFwParams, driver.Call(kIoctlFwGetParams, {}, FwParams::kSize).value()))
            .agent_udp_port;
    };
    Manager commander(host, kTcpPort);
    commander.LogInAsCommander();
    const auto move_to = [&](uint16_t port) {
        FirewallProperties properties;
        properties.settings.params.agent_udp_port = port;
        return commander.AskInParts(Request::LoadFwProperties, EncodePropertyMessages(properties)).front();
    };
    uint16_t held = kDefaultAgentUdpPort;
    UniqueFd other_program;
    for (uint16_t port = 1601; !other_program && port < 1650; ++port) {
        ASSERT_EQ(move_to(port), Reply::NeedMore);
        other_program = OpenUdp({.port = port});
        if (!other_program) held = port;  // the link was first
    }
    ASSERT_TRUE(other_program);
    EXPECT_EQ(opened(), held);

    EXPECT_EQ(move_to(1700), Reply::NeedMore);
    EXPECT_TRUE(Eventually([&] { return opened() == 1700; }));
}

TEST_F(Login, TheSelfTestLeavesAWorkingListenerInUseAlone) {
    clock.Advance(300s);
    Manager watcher = Session(Role::Observer);
    watcher.Ask(Request::GetManagersList);
    Manager diagnostics = Session(Role::RemoteDiagnostics);
    clock.Advance(300s);
    ASSERT_TRUE(
        Eventually([&] { return diagnostics.Diagnose("-l").find("600 sec left to Socket") != std::string::npos; }));
    Session(Role::Observer);
    EXPECT_EQ(watcher.Ask(Request::GetManagersList).code, Reply::Ok);
}

}  // namespace
}  // namespace quorvane::agent
