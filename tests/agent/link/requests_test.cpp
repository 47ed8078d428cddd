// What a session may ask, and what it is told.

#include "common/trace.h"
#include "platform/socket.h"
#include "protocol/ip.h"
#include "protocol/record_codec.h"
#include "tests/agent/link/running_agent.h"
#include "tests/support/eventually.h"

namespace quorvane::agent {
namespace {

using test::IdsOf;
using test::Manager;
using test::Response;
using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using Requests = RunningAgent;

TEST_F(Requests, RolesAndBodiesAreChecked) {
    const struct {
        Role role;
        Request code;
        Bytes body;
        Reply reply;
    } cases[] = {
        {Role::Observer, Request::GetLogs, EncodeCountBody(1), Reply::PrivilegeTooLow},
        {Role::Observer, Request::TurnToCommander, EncodePasswordBody("x"), Reply::PrivilegeTooLow},
        {Role::Observer, Request::GetManagersList, {}, Reply::Ok},
        {Role::Observer, Request::GetManagersList, {0}, Reply::IncorrectData},
        {Role::Observer, Request::LogIn, EncodeLoginBody(Role::Commander), Reply::SessionIsActive},
        {Role::StatisticsReceiver, Request::GetManagersList, {}, Reply::PrivilegeTooLow},
        {Role::RemoteDiagnostics, Request::ClearLog, {}, Reply::PrivilegeTooLow},
        {Role::RemoteDiagnostics, Request::DiagnosticCommand, {'-', 'l'}, Reply::IncorrectData},
        {Role::RemoteDiagnostics, Request::DiagnosticCommand, {'-', 0, 'l', 0}, Reply::IncorrectData},
        {Role::SocketTest, Request::ClearLog, {}, Reply::PrivilegeTooLow},
        {Role::SocketTest, Request::GetManagersList, {}, Reply::PrivilegeTooLow},
        {Role::Commander, Request::DiagnosticCommand, EncodeDiagnosticText("-l"), Reply::PrivilegeTooLow},
        {Role::Commander, Request::SetCryptionKey, Bytes(7), Reply::IncorrectData},
        {Role::Commander, Request::StopSendAlerts, {}, Reply::Ok},
        {Role::Commander, Request::StopSendAlerts, Bytes(16), Reply::Ok},
        {Role::Commander, Request::StopSendAlerts, Bytes(4), Reply::IncorrectData},
        {Role::Commander, Request::AgentAddress, {}, Reply::UnknownCommand},
        {Role::Commander, Request{999}, {}, Reply::UnknownCommand},
    };
    for (const auto& c : cases) {
        Manager manager = Session(c.role);
        EXPECT_EQ(manager.Ask(c.code, c.body).code, c.reply) << RequestName(c.code) << " as " << uint32_t(c.role);
        manager.LogOut();
    }
}

TEST_F(Requests, ASessionOutlivesNoiseAndOversizedFrames) {
    Manager manager = Session(Role::Observer);
    // In 46 bytes of noise, the emblem straddles the end of what is read as a header.
    for (const size_t noise : {1, 44, 46, 48, 1000}) {
        manager.SendBytes(Bytes(noise, 'x'));
        EXPECT_EQ(manager.Ask(Request::GetManagersList).code, Reply::Ok) << noise;
    }
    EXPECT_EQ(manager.Ask(Request::GetManagersList, Bytes(5000)).code, Reply::BodyTooLong);

    Message large = manager.NewRequest(Request::GetManagersList);
    large.header.sync_code = kLargeBodyMark;
    EXPECT_EQ(manager.Exchange(large).body.size(), 194u);

    Bytes longest = manager.Seal(large);
    longest[14] = longest[15] = 0xFF;
    longest.resize(48 + 0xFFFF);
    manager.SendBytes(longest);
    EXPECT_EQ(manager.NextReply().code, Reply::BodyTooLong);
    EXPECT_EQ(manager.Ask(Request::GetManagersList).code, Reply::Ok);
}

TEST_F(Requests, OnlyASealedRequestResetsThePassword) {
    Manager commander = Session(Role::Commander);
    Message reset = commander.NewRequest(Request::ResetCommanderPassword);
    commander.SendBytes(SealAgentFrame(reset, std::nullopt, 0).value());
    EXPECT_EQ(commander.NextReply().code, Reply::DecryptionFailed);
    reset.header.sync_code = 4;
    EXPECT_EQ(commander.Exchange(reset).code, Reply::IncorrectData);
    EXPECT_EQ(services.configuration.Get().commander_password, "secret");

    EXPECT_EQ(commander.Ask(Request::ResetCommanderPassword).code, Reply::Ok);
    EXPECT_TRUE(commander.WaitForHangUp());
    EXPECT_NO_THROW(Connect().LogInAsCommander("a new one"));
}

TEST_F(Requests, AKeyIsTakenOnceAndOnlyIfItWasSaved) {
    Manager commander = Session(Role::Commander);
    commander.Ask(Request::ClearLog);
    const Message change = commander.NewRequest(Request::SetCryptionKey, EncodeKeyBody("K3y-2024"));
    std::filesystem::create_directories(directory / "QuorSyst.s$i" / "in the way");
    EXPECT_EQ(commander.Exchange(change).code, Reply::SaveError);
    std::filesystem::remove_all(directory / "QuorSyst.s$i");

    EXPECT_EQ(commander.Exchange(change).code, Reply::Ok);
    commander.SetKey("K3y-2024");
    EXPECT_EQ(commander.Exchange(change).code, Reply::Ok);
    EXPECT_THAT(IdsOf(commander.FetchLog()),
                ElementsAre(LogId::LogCleared, LogId::ConfigSaveError, LogId::NewCryptionKey));
}

TEST_F(Requests, TheLogIsFetchedInPartsAndLeavesAsItIsSent) {
    Manager commander = Session(Role::Commander);
    commander.Ask(Request::ClearLog);
    for (uint32_t n = 2; n <= 100; ++n) services.log.WriteLogEvent({.id = LogId::AgentStarted, .manager = n});

    const Message fetch = commander.NewRequest(Request::GetLogs, EncodeCountBody(40));
    const auto summary = [](const Response& reply) {
        const LogPart part = Decoded(DecodeLogPart, reply.body).value();
        return std::tuple(reply.code, part.number, part.held, part.records.size());
    };
    EXPECT_EQ(summary(commander.Exchange(fetch)), std::tuple(Reply::NotLastLog, 1, 100, 31));
    EXPECT_EQ(summary(commander.NextReply()), std::tuple(Reply::LastLog, 2, 69, 9));
    EXPECT_EQ(summary(commander.Exchange(fetch)), std::tuple(Reply::LastLog, 1, 60, 0)) << "a repeat takes nothing";

    const std::vector<LogRecord> rest = commander.FetchLog();
    ASSERT_EQ(rest.size(), 60u);
    EXPECT_EQ(rest.front().manager, 41u);
    EXPECT_THAT(commander.FetchLog(), ElementsAre());
}

TEST_F(Requests, AlertsReachManagersReceiversAndTheLog) {
    // The agent holds the port on every address of its own host.
    const test::Host other;
    test::Cable({host, "eth0", "10.1.0.1/24"}, {other, "eth0", "10.1.0.9/24"});
    const UniqueFd receiver = other.In([] { return OpenUdp({.port = kDefaultAgentUdpPort}); });
    services.configuration.Change([](MainSettings& s) { s.alert_receivers = {{.address = Ipv4(10, 1, 0, 9)}}; });
    services.state.filter_address = Ipv4(10, 1, 0, 1);
    services.alerts.SetStrategyName("OfficeNet");

    Manager commander = Session(Role::Commander);
    Manager observer = Session(Role::Observer);
    Manager statistics = Session(Role::StatisticsReceiver);
    Manager diagnostics = Session(Role::RemoteDiagnostics);
    commander.Ask(Request::ClearLog);

    AlertRecord rule{.source = 5, .protocol = kProtocolTcp, .id = AlertId::RuleNotification, .destination_port = 23};
    services.alerts.QueueAlert(rule);
    services.alerts.QueueAlert(rule);
    services.alerts.QueueAlert(
        {.action = AlertRecord::kUserAction, .id = AlertId::UserAuthenticated, .filter_name = "Annabelle"});
    rule.filter_name = "OfficeNe";
    rule.filter_address = Ipv4(10, 1, 0, 1);
    rule.time = uint32_t(clock.Now());

    for (Manager* manager : {&commander, &observer}) {
        EXPECT_EQ(manager->NextAlert(), rule);
        EXPECT_EQ(manager->NextAlert().filter_name, "Annabelle");
    }
    for (Manager* manager : {&statistics, &diagnostics}) {
        manager->LogOut();
        EXPECT_EQ(manager->AlertsSetAside(), 0u);
    }

    Bytes frame(200);
    ASSERT_EQ(WaitReadable(receiver.Get(), std::chrono::seconds(30)), IoResult::Done);
    const Datagram datagram = ReceiveDatagram(receiver.Get(), frame).value();
    EXPECT_EQ(datagram.sender.port, kDefaultAgentUdpPort);
    frame.resize(datagram.size);
    EXPECT_EQ(UnsealMessageBySlot(frame, std::nullopt, kManagerSlot).message.body, Encoded(EncodeAlertRecord, rule));

    const std::vector<LogRecord> log = commander.FetchLog(3);
    ASSERT_THAT(IdsOf(log), ElementsAre(LogId::LogCleared, LogId::AlertSent, LogId::AlertSent));
    EXPECT_EQ(std::tuple(log[1].source, log[1].destination_port, log[1].misc), std::tuple(5, 23, 12));
    EXPECT_EQ(log[2].name, "Annabelle");
}

TEST_F(Requests, AManagerThatReadsNothingLosesItsSessionAndHoldsUpNoOther) {
    host.Must("sysctl -q net.ipv4.tcp_rmem='4096 4096 4096' net.ipv4.tcp_wmem='4096 4096 4096'");
    Manager deaf = Session(Role::Observer);
    Manager observer = Session(Role::Observer);
    services.alerts.SetRepeatWindow(0);
    while (DecodeSessionList(observer.Ask(Request::GetManagersList).body)->at(1).role != Role::None) {
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(services.alerts.QueueAlert({.id = AlertId::Spoofing}));
        for (int i = 0; i < 50; ++i) observer.NextAlert();
    }
}

TEST_F(Requests, DatagramsGoToTheReceiverOfTheirCode) {
    std::atomic<size_t> received = 0;
    udp->RegisterUdpReceiver(0xC3C3C3A4, [&](ByteView datagram, Endpoint) { received += datagram.size(); });
    for (const auto& [code, size] : {std::pair(0xC3C3C3A4, 8), {0xC3C3C3A5, 20}, {0xC3C3C3A4, 7000}, {0xC3C3C3A4, 9}}) {
        const Bytes datagram = ByteWriter().U32(0).BigU32(code).PadTo(size).Take();
        ASSERT_TRUE(udp->Qv_InsertToOut(datagram, {kLoopbackAddress, kDefaultAgentUdpPort}));
    }
    EXPECT_TRUE(test::Eventually([&] { return received != 0; }));
    agent.ShutDown();
    EXPECT_EQ(received, 9u);
}

TEST_F(Requests, DiagnosticCommandsAnswerInTheReply) {
    Manager commander = Session(Role::Commander);
    Manager diagnostics = Session(Role::RemoteDiagnostics);
    const std::pair<const char*, const char*> conversation[] = {
        {"-l", "Priviledge: Commander\n"},
        {"-L", " 2) __free__"},
        {"-l", "command=   3: Turn to \"COMMANDER\""},
        {"-h", "-b<number>"},
        {"-a", "IP-address=0.0.0.0  TCP-port=1500  UDP-Port=1501"},
        {"-dffffffff", "DebugInfo print mask:       3f (20+10+8+4+2+1)"},
        {"-m5", "Please, use the \"-d5\" command instead of \"-m5\","},
        {"-v", "Debug Messages won't be lost"},
        {"-v", "Debug Messages may be lost"},
        {"-f0:2.0", "Commands of Managers: _ 2 _ _ _ _ _ _"},
        {"-f0:4.1", "Commands of Managers: _ 2 _ 4 _ _ _ _"},
        {"-f0:2.2", "Commands of Managers: _ _ _ 4 _ _ _ _"},
        {"-f0:3.7", "allowed for Managers: 1 2 _ 4 5 6 7 8"},
        {"-f0:9.0", "use the follow format"},
        {"-s3", "Agent doesn't support the Requested_Info"},
        {"-s65537", "the max available number is 5"},
        {"-r", "Print ARP Diagnostic ON"},
        {"-z1", "Print Service ALERT  Diagnostic ON"},
        {"%s%n", "Wrong command denied"},
    };
    for (const auto& [command, answer] : conversation) EXPECT_THAT(diagnostics.Diagnose(command), HasSubstr(answer));

    // Locking switches the trace off, however often it is done, and unlocking brings it back.
    diagnostics.Diagnose("-d6");
    diagnostics.Diagnose("-!wrong");
    diagnostics.Diagnose("-!");
    EXPECT_EQ(DebugMask(), 0u);
    EXPECT_THAT(diagnostics.Diagnose("-!" + test::DefaultKey()),
                AllOf(HasSubstr("Help"), Not(HasSubstr(test::DefaultKey()))));
    EXPECT_EQ(DebugMask(), 6u);
    diagnostics.Diagnose("-d0");

    diagnostics.Diagnose("-b1");
    EXPECT_TRUE(commander.WaitForHangUp());
}

}  // namespace
}  // namespace quorvane::agent
