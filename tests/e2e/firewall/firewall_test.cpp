#include <regex>

#include "platform/files.h"
#include "platform/installation.h"
#include "platform/program_names.h"
#include "protocol/counters_messages.h"
#include "protocol/record_codec.h"
#include "protocol/statistics_messages.h"
#include "tests/e2e/firewall/commanded_site.h"
#include "tests/support/driver/packets.h"
#include "tests/support/driver/wire.h"

namespace quorvane::test {
namespace {

constexpr size_t kMegabyte = 1 << 20;

// Passes TCP from anywhere to one port of the inside host.
AgentRule ToInside(uint16_t port) {
    return AgentRule{.destination = RuleAddresses::Host(Site::kInside),
                     .protocol = kProtocolTcp,
                     .destination_ports = RulePorts::Only(port),
                     .action = kActionPass};
}

class Firewall : public CommandedSite {
protected:
    void SetUp() override { Start(); }

    FwCountersReply Counters() {
        return Decoded(DecodeFwCountersReply, commander->Ask(Request::GetFwCounters).body).value();
    }

    bool HasTempRule(int count = 1) {
        return Diagnose("-s1").find(fmt::format(" {}=TmpRules", count)) != std::string::npos;
    }

    // The echo server on the other end returns each refusal as the FTP server's reply, until the watch blocks.
    // Not counted here: a refusal that the server has to send again counts as another.
    bool RefuseUntilBlocked(const UniqueFd& control, int temp_rules_then = 1) {
        const std::string refusal = "530 Login incorrect.\r\n";
        Bytes echo(refusal.size());
        return Eventually([&] {
            SendAll(control.Get(), AsBytes(refusal), kToPass);
            ReceiveExactly(control.Get(), echo, kToBeRefused);
            return HasTempRule(temp_rules_then);
        });
    }

    UniqueFd Connect(Endpoint server) {
        return inside.In([&] { return ConnectTcp(server, kToPass); });
    }
};

TEST_F(Firewall, AStrategyPassesAndReportsAlsoAfterTheAgentIsKilled) {
    const EchoServer ssh(outside, 22);
    std::vector<AgentRule> rules;
    for (uint16_t port = 1001; port < 1100; ++port) rules.push_back(Outwards(port));
    rules.push_back(Outwards(80));
    properties.settings.params.default_action = kActionIgnore | kActionAlert | kActionLog;
    EXPECT_TRUE(TcpIsDropped(inside, kWeb));
    Install(rules);

    const auto expect_policy = [&] {
        EXPECT_TRUE(TcpEchoes(inside, kWeb));
        EXPECT_TRUE(TcpIsDropped(inside, {kOutside, 22}));
        AlertRecord alert;
        do alert = commander->NextAlert();
        while (alert.destination_port != 22);
        EXPECT_EQ(std::tie(alert.id, alert.source, alert.filter_name, alert.filter_address),
                  std::tuple(AlertId::RuleNotification, kInside, "OFFICE", kGatewayOutside));
        EXPECT_EQ(AwaitEvent(LogId::FrameByAction).source, kInside);
    };
    expect_policy();
    RestartAgent();
    EXPECT_EQ(AwaitEvent(LogId::FwStrategyActivated).name, "OFFICE");
    expect_policy();
    EXPECT_THAT(Diagnose("-n"), HasSubstr("\"OFFICE\""));
    EXPECT_TRUE(ComesToShow("-s1", " 100=Permanent"));
}

TEST_F(Firewall, AFrameFromOutsideWithAnInsideSourceIsReportedAsSpoofed) {
    properties.settings.params.anti_spoofing = 1;
    Install({Outwards(80)});
    PutOnWire(outside, "eth0", HardwareOf(gateway, kFilteredCard), Tcp({kInside, 22}, kWeb));
    AlertRecord alert;
    do alert = commander->NextAlert();
    while (alert.id != AlertId::Spoofing);
    EXPECT_EQ(std::tie(alert.source, alert.destination), std::tie(kInside, kWeb.address));
    EXPECT_EQ(Counters().driver.inbound.dropped, 1);
    EXPECT_TRUE(TcpEchoes(inside, kWeb));
}

TEST_F(Firewall, PropertiesAndTheirListsOutlastTwoKills) {
    const AgentRule outwards = Outwards(80);
    ASSERT_EQ(commander->AskInParts(Request::LoadFwFilter, EncodeFilterMessages({"Office"}, {&outwards, 1})).back(),
              Reply::NeedMore);
    const uint32_t receiver = Ipv4(10, 1, 0, 9);
    properties.monitored_networks = {{Ipv4(10, 1, 0, 0), Ipv4(255, 255, 0, 0)}};
    properties.limited_hosts.assign(256, {kInside, kInside, 100'000});
    properties.alert_receivers = {{.address = receiver}};
    EXPECT_THAT(commander->AskInParts(Request::LoadFwProperties, EncodePropertyMessages(properties)),
                ElementsAre(Reply::NeedMore, Reply::NeedMore, Reply::NeedMore, Reply::NotLastPacket, Reply::NeedMore,
                            Reply::NeedMore, Reply::Ok));
    // What the console prints, without the time of each line.
    const auto untimed = [&](std::string_view command) {
        static const std::regex time("(^|\n)\\d\\d:\\d\\d:\\d\\d ");
        return std::regex_replace(Diagnose(command), time, "$1");
    };
    // Rules, lists and settings, without the frames counted since the last look.
    const auto tables = [&] {
        EXPECT_TRUE(ComesToShow("-s1", " 1=Permanent"));
        const std::string state = untimed("-s1");
        return state.substr(state.find("Number of rule(s)"));
    };
    const std::string rules = untimed("-n");
    const std::string state = tables();
    EXPECT_THAT(state, testing::AllOf(HasSubstr("256=LimitHosts"), HasSubstr(" 1=MonitorNet-s")));

    for (int kill = 0; kill < 2; ++kill) {
        RestartAgent();
        EXPECT_EQ(untimed("-n"), rules);
        EXPECT_EQ(tables(), state);
    }
    EXPECT_TRUE(TcpEchoes(inside, kWeb));
}

TEST_F(Firewall, AnAlertRuleIsReportedOnceToObserversAndTheInstalledReceivers) {
    std::filesystem::create_symlink(ExecutableDir() / "alert_client_stub",
                                    quorvane->File(ProgramFileName(Program::AlertClient)));
    RestartAgent();  // which starts the site's alert client
    const EchoServer telnet(outside, 23);
    const UniqueFd receiver = outside.In([] { return OpenUdp({kOutside, kDefaultAgentUdpPort}); });
    Manager observer = quorvane->Session(Role::Observer);
    Manager statistics = quorvane->Session(Role::StatisticsReceiver);
    AgentRule watched = Outwards(23);
    watched.action |= kActionAlert;
    properties.alert_receivers = {{.address = kOutside}};
    Install({watched});
    for (const uint32_t client : {kInside, kInside, kSecondInside})
        EXPECT_TRUE(TcpEchoes(inside, {kOutside, 23}, 10, {client}));

    // The second host's alert comes last; before it, one of the first host's two connections.
    const auto sources = [](const std::function<AlertRecord()>& next) {
        std::vector<uint32_t> found;
        for (AlertRecord alert; alert.source != kSecondInside;) {
            alert = next();
            if (alert.destination_port == 23) found.push_back(alert.source);
        }
        return found;
    };
    EXPECT_THAT(sources([&] { return observer.NextAlert(); }), ElementsAre(kInside, kSecondInside));
    EXPECT_THAT(sources([&] {
                    Bytes frame(200);
                    EXPECT_EQ(WaitReadable(receiver.Get(), kToPass), IoResult::Done);
                    frame.resize(ReceiveDatagram(receiver.Get(), frame).value().size);
                    const Bytes body = UnsealMessageBySlot(frame, std::nullopt, kManagerSlot).message.body;
                    return Decoded(DecodeAlertRecord, body).value_or(AlertRecord{.source = kSecondInside});
                }),
                ElementsAre(kInside, kSecondInside));
    const std::filesystem::path piped = quorvane->Root() / "alerts";
    EXPECT_TRUE(
        Eventually([&] { return FileExists(piped) && std::filesystem::file_size(piped) == 2 * AlertRecord::kSize; }));
    std::vector<LogRecord> sent;
    const auto fetch_sent = [&] {
        for (const LogRecord& event : commander->FetchLog())
            if (event.id == LogId::AlertSent) sent.push_back(event);
        return sent.size();
    };
    EXPECT_TRUE(Eventually([&] { return fetch_sent() >= 2; }));
    EXPECT_EQ(fetch_sent(), 2u);
    EXPECT_THAT(sent, testing::Each(testing::Field(&LogRecord::misc, 12)));

    statistics.Ask(Request::GetFwCounters);
    EXPECT_EQ(statistics.AlertsSetAside(), 0u);
}

TEST_F(Firewall, TemporaryRulesAndSuspensionTakeEffectAtOnce) {
    Install({Outwards(80)});
    const AgentRule drop{.source = RuleAddresses::Host(kInside), .action = kActionIgnore};
    EXPECT_EQ(commander->Ask(Request::LoadTempRules, EncodeTempRuleMessage(drop, 1)).code, Reply::Ok);
    EXPECT_TRUE(TcpIsDropped(inside, kWeb));
    EXPECT_TRUE(TcpEchoes(inside, kWeb, 1000, {kSecondInside}));

    EXPECT_EQ(commander->Ask(Request::DisableFirewall).code, Reply::Ok);
    EXPECT_TRUE(TcpIsDropped(inside, kWeb, {kSecondInside}));
    EXPECT_EQ(Manager(outside, {kGatewayOutside, kDefaultAgentTcpPort}).LogIn(Role::Observer).code, Reply::Ok);
    EXPECT_EQ(commander->Ask(Request::EnableFirewall).code, Reply::Ok);
    EXPECT_TRUE(TcpEchoes(inside, kWeb, 1000, {kSecondInside}));
}

TEST_F(Firewall, AHostThatGuessesPasswordsLosesTcpAlsoAfterAReinstallationAndACrash) {
    const EchoServer ftp(outside, 21);
    properties.settings.firewall.passwords.action = kActionAlert | kActionSuspend;
    const std::filesystem::path saved = quorvane->File("Filter.ini");
    for (int round = 0; round < 2; ++round) {
        Install({Outwards(21), Outwards(80)});
        const uintmax_t without_block = std::filesystem::file_size(saved);
        const UniqueFd control = Connect({kOutside, 21});
        ASSERT_TRUE(RefuseUntilBlocked(control));
        EXPECT_EQ(commander->NextAlert().id, AlertId::TooManyInvalidPasswords);
        EXPECT_TRUE(TcpIsDropped(inside, kWeb));
        // The block is saved as it is made, not at the next half hour.
        EXPECT_TRUE(Eventually([&] { return std::filesystem::file_size(saved) > without_block; }));
    }
    EXPECT_EQ(AwaitEvent(LogId::DisablingRuleCreated).source, kInside);

    RestartAgent();
    EXPECT_TRUE(HasTempRule());
    EXPECT_TRUE(TcpIsDropped(inside, kWeb));
    EXPECT_TRUE(TcpEchoes(inside, kWeb, 1000, {kSecondInside}));
}

TEST_F(Firewall, ForgedRefusalsSuspendNobodyAndRealOnesStillBlockTheGuesser) {
    const EchoServer inner_web(inside, 80), ftp(inside, 21);
    properties.settings.firewall.passwords.action = kActionAlert | kActionSuspend;
    Install({ToInside(80), ToInside(21)});
    const std::string refusal = "530 Login incorrect.\r\n";
    for (int segment = 0; segment < 6; ++segment) {
        PutOnWire(outside, "eth0", HardwareOf(gateway, kFilteredCard),
                  Tcp({Ipv4(192, 0, 2, 10), 21}, {kInside, 80}, {.flags = kTcpPsh | kTcpAck, .data = refusal}));
    }
    ASSERT_TRUE(Eventually([&] { return Counters().passed >= 6; }));
    EXPECT_TRUE(TcpEchoes(outside, {kInside, 80}));
    EXPECT_FALSE(HasTempRule());

    const UniqueFd control = outside.In([] { return ConnectTcp({kInside, 21}, kToPass); });
    ASSERT_TRUE(RefuseUntilBlocked(control));
    EXPECT_EQ(commander->NextAlert().id, AlertId::TooManyInvalidPasswords);
    EXPECT_TRUE(TcpIsDropped(outside, {kInside, 80}));
}

// The guesser's own connections to a public server fill the rule table with answer rules; the rules that the watch
// and the administrator add take the place of the idlest.
TEST_F(Firewall, AGuesserWhoFillsTheRuleTableIsStillBlocked) {
    const EchoServer inner_web(inside, 80), ftp(inside, 21);
    properties.settings.firewall.passwords.action = kActionAlert | kActionSuspend;
    Install({ToInside(80), ToInside(21)});
    outside.In([] {
        for (size_t connection = 0; connection < kMaxFwRules + 100; ++connection) {
            ASSERT_TRUE(ConnectTcp({kInside, 80}, kToPass));
        }
    });
    ASSERT_TRUE(ComesToShow("-s1", "1998=Backward"));
    EXPECT_EQ(commander->Ask(Request::LoadTempRules, EncodeTempRuleMessage(Outwards(80), 5)).code, Reply::Ok);
    EXPECT_TRUE(TcpEchoes(inside, kWeb));

    const UniqueFd control = outside.In([] { return ConnectTcp({kInside, 21}, kToPass); });
    ASSERT_TRUE(RefuseUntilBlocked(control, 2));
    EXPECT_EQ(commander->NextAlert().id, AlertId::TooManyInvalidPasswords);
    EXPECT_TRUE(TcpIsDropped(outside, {kInside, 80}));
    EXPECT_TRUE(TcpIsDropped(outside, {kInside, 21}));
    EXPECT_TRUE(ComesToShow("-s1", "1996=Backward"));
    EXPECT_EQ(Counters().driver.dynamic_rules_not_made, 0);
}

TEST_F(Firewall, TelnetCallsInAForgedNameSuspendNobodyAndShortSessionsStillBlockTheirCaller) {
    const EchoServer inner_web(inside, 80), telnet(inside, 23);
    properties.settings.firewall.short_sessions.action = kActionAlert | kActionSuspend;
    Install({ToInside(80), ToInside(23)});
    // In the outside host's name: the server's SYN-ACK goes to it, and its reset ends each session at once.
    for (uint16_t port = 40'000; port < 40'006; ++port) {
        PutOnWire(outside, "eth0", HardwareOf(gateway, kFilteredCard),
                  Tcp({kOutside, port}, {kInside, 23}, {.flags = kTcpSyn}));
    }
    ASSERT_TRUE(Eventually([&] {
        const FwCountersReply seen = Counters();
        return seen.passed + seen.dropped >= 15;  // five calls with their SYN-ACKs and resets, enough for a block
    }));
    EXPECT_TRUE(TcpEchoes(outside, {kInside, 80}));
    EXPECT_FALSE(HasTempRule());

    for (int session = 0; session < 5; ++session) EXPECT_TRUE(TcpEchoes(outside, {kInside, 23}));
    ASSERT_TRUE(Eventually([&] { return HasTempRule(); }));
    EXPECT_EQ(commander->NextAlert().id, AlertId::TooManyShortSessions);
    EXPECT_TRUE(TcpIsDropped(outside, {kInside, 80}));
}

TEST_F(Firewall, AnUploadIsCutAtTheHostsQuota) {
    properties.limited_hosts = {{kInside, kInside, 100'000, kActionAlert | kActionSuspend, 5}};
    Install({Outwards(80)});
    const UniqueFd upload = Connect(kWeb);
    const std::jthread sender([&] { SendAll(upload.Get(), Bytes(kMegabyte), kToPass); });
    EXPECT_EQ(commander->NextAlert().id, AlertId::TrafficLimitExceeded);
    EXPECT_TRUE(Eventually([&] { return HasTempRule(); }));
    Bytes echo(kMegabyte);
    EXPECT_EQ(ReceiveExactly(upload.Get(), echo, kToBeRefused), IoResult::TimedOut);
    EXPECT_TRUE(TcpIsDropped(inside, kWeb));
    ShutDownSocket(upload.Get());
}

TEST_F(Firewall, AHandshakeThatIsNeverCompletedIsReported) {
    properties.half_open = {.enabled = 1, .log_resets = 1, .alert_resets = 1, .probe_age = 1};
    Install({Outwards(80), {.source = RuleAddresses::Host(kOutside), .protocol = kProtocolTcp, .action = kActionPass}});
    const UniqueFd completed = Connect(kWeb);
    ASSERT_TRUE(Eventually([&] { return Counters().passed >= 3; }));
    const FwCountersReply counters = Counters();
    EXPECT_LE(counters.passed, counters.driver.outbound.passed + counters.driver.inbound.passed);

    const EchoServer victim(inside, 25);
    outside.Must(
        "nft add table ip t; nft add chain ip t c '{ type filter hook input priority 0; }';"
        "nft add rule ip t c tcp sport 25 drop");
    EXPECT_TRUE(TcpIsDropped(outside, {kInside, 25}));
    const AlertRecord alert = commander->NextAlert();
    EXPECT_EQ(alert.id, AlertId::SynAttack);
    EXPECT_THAT((std::array{alert.source_port, alert.destination_port}), Contains(25));
    const LogRecord event = AwaitEvent(LogId::SynAttack);
    EXPECT_THAT((std::array{event.source_port, event.destination_port}), Contains(25)) << "not the completed one";
}

TEST_F(Firewall, ATransferShowsInConnectionsAndStatisticsAlsoAfterARestart) {
    Install({Outwards(80)});
    ASSERT_TRUE(TcpEchoes(inside, kWeb, kMegabyte));
    std::vector<ConnectionRecord> connections;
    ASSERT_TRUE(Eventually([&] {
        connections = DecodeConnectionsPart(
                          commander->Collect(Request::GetConnections, {}, Reply::NotLastConnections).front().body)
                          .value()
                          .records;
        return !connections.empty() && connections[0].bytes.received > kMegabyte;
    }));
    ASSERT_EQ(connections.size(), 1u);
    const ConnectionEnds& ends = connections[0].ends;
    EXPECT_EQ(std::tie(ends.address_a, ends.address_b, ends.port_b), std::tuple(kInside, kOutside, 80));

    commander.reset();
    ASSERT_EQ(quorvane->StopAgent(), 0);
    quorvane->StartAgent();
    const Bytes query = EncodeStatisticsMessage({{.from = {1990, 1, 1}, .to = {2100, 1, 1}}});
    const Response reply = quorvane->Session(Role::StatisticsReceiver).Ask(Request::GetStatistics, query);
    size_t received = 0;
    for (const DaySummary& summary : Field(DecodeStatisticsMessage(reply.body)).days) received += summary.day.received;
    EXPECT_GE(received, connections[0].bytes.received);
    EXPECT_LT(received, 2 * kMegabyte);
}

}  // namespace
}  // namespace quorvane::test
