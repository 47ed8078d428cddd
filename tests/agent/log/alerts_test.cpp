#include <csignal>
#include <semaphore>
#include <sstream>

#include <gmock/gmock.h>

#include "agent/log/alert_pipe.h"
#include "agent/log/alert_sender.h"
#include "common/locks.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "platform/program_names.h"
#include "protocol/ip.h"
#include "protocol/record_codec.h"
#include "tests/support/eventually.h"
#include "tests/support/installed/install_directory.h"
#include "tests/support/manual_clock.h"

namespace quorvane::agent {
namespace {

using namespace std::chrono_literals;
using test::Eventually;
using testing::IsEmpty;
using testing::SizeIs;

AlertRecord Alert(uint16_t protocol, uint16_t source_port, uint16_t destination_port) {
    return {.source = 1,
            .destination = 2,
            .protocol = protocol,
            .id = AlertId::RuleNotification,
            .source_port = source_port,
            .destination_port = destination_port};
}

class AlertSenderTest : public testing::Test {
protected:
    test::ManualClock clock;
    EventLog log{clock};
    std::atomic<uint32_t> filter_address = 0;
    AlertSender sender{log, clock, filter_address};
};

TEST_F(AlertSenderTest, RepeatsAreDroppedWithinTheWindow) {
    EXPECT_FALSE(sender.QueueAlert(Alert(kProtocolTcp, 1030, 23))) << "not started";
    sender.StartAlertSender([](const AlertRecord&) {});

    const std::pair<AlertRecord, bool> conversation[] = {
        {Alert(kProtocolTcp, 1030, 23), true},  {Alert(kProtocolTcp, 1030, 24), false},
        {Alert(kProtocolTcp, 1031, 23), false}, {Alert(kProtocolTcp, 1031, 24), true},
        {Alert(kProtocolUdp, 1030, 23), true},  {Alert(kProtocolUdp, 1031, 24), true},
        {Alert(kProtocolIcmp, 1, 1), true},     {Alert(kProtocolIcmp, 2, 2), false},
    };
    for (const auto& [alert, queued] : conversation) {
        EXPECT_EQ(sender.QueueAlert(alert), queued) << alert.protocol << ' ' << alert.source_port;
    }
    clock.Advance(59s);
    EXPECT_FALSE(sender.QueueAlert(Alert(kProtocolTcp, 1030, 23)));
    clock.Advance(1s);
    EXPECT_TRUE(sender.QueueAlert(Alert(kProtocolTcp, 1030, 23)));
}

TEST_F(AlertSenderTest, AHundredAlertsWaitForASlowDelivery) {
    std::counting_semaphore<> may_go(0);
    std::atomic<int> begun = 0;
    sender.SetRepeatWindow(0);
    sender.StartAlertSender([&](const AlertRecord&) {
        ++begun;
        may_go.acquire();
    });
    sender.QueueAlert({});
    EXPECT_TRUE(Eventually([&] { return begun == 1; }));

    int queued = 0;
    for (int i = 0; i < 110; ++i) queued += sender.QueueAlert({}) ? 1 : 0;
    EXPECT_EQ(queued, 100);
    may_go.release(111);
    EXPECT_TRUE(Eventually([&] { return begun == 101; }));
    sender.StopAlertSender();
}

// Forged frames raise an alert each, of every kind that frames raise; they leave room for those of the watches.
TEST_F(AlertSenderTest, AFloodOfFrameAlertsLeavesRoomForAWatchsAlert) {
    std::counting_semaphore<> may_go(0);
    std::atomic<int> begun = 0;
    sender.StartAlertSender([&](const AlertRecord&) {
        ++begun;
        may_go.acquire();
    });
    sender.QueueAlert({});
    EXPECT_TRUE(Eventually([&] { return begun == 1; }));
    for (uint32_t forger = 1; forger <= 200; ++forger) {
        AlertRecord alert = Alert(kProtocolTcp, 1030, 22);
        alert.source = forger;
        sender.QueueAlert(alert);
    }
    EXPECT_TRUE(sender.QueueAlert({.source = 7, .id = AlertId::TooManyInvalidPasswords}));
    EXPECT_TRUE(sender.QueueAlert({.source = 7, .id = AlertId::AuthenticationFailed}));
    // Any frame to a monitored host at an odd hour raises that alert, once for each host.
    for (uint32_t host = 1; host <= 100; ++host) {
        sender.QueueAlert({.destination = host, .id = AlertId::OutsideTimeFrame});
    }
    EXPECT_TRUE(sender.QueueAlert({.source = 8, .id = AlertId::TooManyInvalidPasswords}));
    may_go.release(200);
    sender.StopAlertSender();
}

constexpr char kAnyState = 0;

// This process's children in that state ('Z': ended and not reaped).
std::vector<pid_t> Children(char state) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string stat(AsText(ReadFile(entry.path() / "stat").value_or(Bytes())));
        const size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos) continue;
        char found = 0;
        pid_t parent = 0;
        std::istringstream(stat.substr(name_end + 2)) >> found >> parent;
        if (parent == getpid() && (state == kAnyState || found == state)) children.push_back(std::stoi(stat));
    }
    return children;
}

class AlertPipeTest : public testing::Test {
protected:
    void InstallClient() const {
        std::filesystem::create_symlink(ExecutableDir() / "alert_client_stub",
                                        directory / ProgramFileName(Program::AlertClient));
    }

    static bool ClientGets(const AlertRecord& alert) {
        return Eventually([&] { return ReadFile(InstallRoot() / "alerts") == Encoded(EncodeAlertRecord, alert); });
    }

    static bool ClientRuns() { return bool(ScopedHandle(G_OpenSemaphore("Sim_Client_A"))); }

    const std::filesystem::path directory = test::MakeInstallDirectory();
    test::ManualClock clock;
    AlertPipe pipe{clock};
};

TEST_F(AlertPipeTest, TheClientIsStartedFedAndEnded) {
    InstallClient();
    pipe.InitAlertPipe();
    pipe.SendAlertToPipe(Alert(kProtocolTcp, 1030, 23));
    EXPECT_TRUE(ClientGets(Alert(kProtocolTcp, 1030, 23)));
    EXPECT_TRUE(ClientRuns());
    pipe.CloseAlertPipe();
    EXPECT_FALSE(ClientRuns());
}

TEST_F(AlertPipeTest, AClientThatEndsByItselfIsReapedAtTheNextAlert) {
    InstallClient();
    pipe.InitAlertPipe();
    const std::vector<pid_t> clients = Children(kAnyState);
    ASSERT_THAT(clients, SizeIs(1));
    kill(clients[0], SIGKILL);
    ASSERT_TRUE(Eventually([&] { return Children('Z') == clients; }));
    pipe.SendAlertToPipe(Alert(kProtocolTcp, 1030, 23));
    EXPECT_THAT(Children(kAnyState), IsEmpty());
}

TEST_F(AlertPipeTest, AfterAMinuteOfFailuresANewClientGetsTheAlertThatFoundIt) {
    pipe.InitAlertPipe();
    pipe.SendAlertToPipe(Alert(kProtocolTcp, 1, 1));
    InstallClient();
    clock.Advance(59s);
    pipe.SendAlertToPipe(Alert(kProtocolTcp, 2, 2));
    clock.Advance(1s);
    pipe.SendAlertToPipe(Alert(kProtocolTcp, 3, 3));
    EXPECT_TRUE(ClientGets(Alert(kProtocolTcp, 3, 3)));
}

}  // namespace
}  // namespace quorvane::agent
