#include "tests/agent/firewall/firewall_fixture.h"

namespace quorvane::agent {
namespace {

class Watches : public FirewallTest {
protected:
    // On the control connection that the client opens first.
    void RefusePasswords(int count, uint32_t client = kClient) {
        See({Out({client, 1030}, kFtp)});
        Refuse(count, {client, 1030});
    }

    void Refuse(int count, Endpoint client) { See(std::vector(count, In(kFtp, client, 60, "530 Login incorrect."))); }

    void HoldTelnetSession(Milliseconds duration) {
        const Endpoint client{kClient, next_port_++};
        See({Out(client, {kServer, 23})});
        clock.Advance(duration);
        See({In({kServer, 23}, client), Out(client, {kServer, 23}, kTcpFin | kTcpAck)});
    }

    std::vector<FwRuleRecord> TempRulesInDriver() { return DriverRules(RuleListType::Temporary); }

    static constexpr Endpoint kFtp{kServer, 21};

private:
    uint16_t next_port_ = 1030;
};

TEST_F(Watches, EventsRaiseTheAlertsAndLogsThatTheyAskFor) {
    properties.settings.params.anti_spoofing = 1;
    properties.half_open = {.enabled = 1, .log_resets = 1, .alert_resets = 1};
    ASSERT_EQ(Install(PassRules(1)), 0);
    TakeLog();
    const struct {
        uint16_t action;
        uint16_t reason;
        Direction direction;
        std::vector<int> alerts;
        std::vector<int> events;
    } cases[] = {
        {kActionIgnore, kReasonProtocol, Direction::Inbound, {}, {}},
        {kActionIgnore | kActionAlert | kActionLog, 0, Direction::Inbound, {12}, {15}},
        {kActionPass | kActionLog | kActionEncrypt, 0, Direction::Deciphered, {}, {17}},
        {kActionReject, kReasonSpoofed | kReasonTimeWindow | kReasonWeekday, Direction::Inbound, {14, 13, 15}, {}},
        {kActionPass | kActionAlert, kHalfOpenSyn, Direction::HalfOpen, {}, {}},
        {0, kHalfOpenReset, Direction::HalfOpen, {23}, {75}},
    };
    uint32_t source = kClient;
    for (const auto& expected : cases) {
        FwEventRecord record = Out({++source, 1030}, {kServer, 80});
        std::tie(record.action, record.reason, record.frame.direction) =
            std::tie(expected.action, expected.reason, expected.direction);
        See({record});
        EXPECT_EQ(TakeAlertIds(), expected.alerts) << "case " << source - kClient;
        EXPECT_EQ(TakeLogIds(), expected.events) << "case " << source - kClient;
    }
    const auto show = [&] { return Printed([&] { facility->ShowState(""); }); };
    EXPECT_THAT(show(), HasSubstr("4=Total          1=Passed          2=Dropped      1=Rejected"));
    EXPECT_THAT(show(), HasSubstr(" 0=Total"));
    EXPECT_EQ(firewall().frames.Totals().read, 4u);
}

TEST_F(Watches, ATemporaryRuleEndsAtItsThirdMinutePassAlsoAcrossARestart) {
    ASSERT_EQ(Install(PassRules(2)), 0);
    const Bytes drop = EncodeTempRuleMessage({.source = RuleAddresses::Host(kClient), .action = kActionIgnore}, 1);
    EXPECT_THAT(SendAll(Request::LoadTempRules, {drop, drop}), ElementsAre(0, 0));
    EXPECT_THAT(TakeLogIds(), ElementsAre(7, 9));
    firewall().temp_rules.BlockHost(kServer, 10, kProtocolTcp);
    const std::vector<FwRuleRecord> both = TempRulesInDriver();
    ASSERT_THAT(both, SizeIs(2));
    PassMinutes(1);
    facility->SaveConfiguration();
    Restart();
    PassMinutes(1);
    EXPECT_EQ(TempRulesInDriver(), both);
    PassMinutes(1);
    EXPECT_THAT(TempRulesInDriver(), ElementsAre(both.front()));
    EXPECT_THAT(TakeLogIds(), ElementsAre(29, 35));
}

// A rule is answered as added only once it is saved; one that could not be saved is saved at the next minute pass,
// and so is the end of one.
TEST_F(Watches, ATemporaryRuleThatCannotBeSavedIsAnsweredSoAndSavedAtTheNextPass) {
    ASSERT_EQ(Install(PassRules(1)), 0);
    // A folder where the file's draft goes makes every saving fail.
    const std::filesystem::path in_the_way = InstalledFile("Filter.f$i") / "held";
    std::filesystem::create_directories(in_the_way);
    TakeLog();
    const Bytes drop = EncodeTempRuleMessage({.source = RuleAddresses::Host(kClient), .action = kActionIgnore}, 5);
    EXPECT_THAT(SendAll(Request::LoadTempRules, {drop}), ElementsAre(static_cast<int>(Reply::SaveError)));
    EXPECT_THAT(TakeLogIds(), ElementsAre(9, 4));
    const std::vector<FwRuleRecord> in_force = TempRulesInDriver();
    ASSERT_THAT(in_force, SizeIs(1));

    std::filesystem::remove_all(in_the_way.parent_path());
    PassMinutes(1);
    Restart();
    EXPECT_EQ(TempRulesInDriver(), in_force);

    // A log-out whose end of the user's rule cannot be saved: as the saver tries it.
    const UserGrant grant{kServer, 0, 1599, 42, "user"};
    ASSERT_TRUE(firewall().temp_rules.AddAuthTempRule({.source = RuleAddresses::Host(kServer)}, 60, grant));
    facility->SaveConfiguration();
    std::filesystem::create_directories(in_the_way);
    firewall().temp_rules.RemoveUserRules(kServer);
    facility->SaveConfiguration();
    std::filesystem::remove_all(in_the_way.parent_path());
    PassMinutes(1);
    Restart();
    EXPECT_EQ(TempRulesInDriver(), in_force);
}

// The time that the agent is down counts against a rule's lifetime, however often it crashes; a clock set back gives
// no rule more time.
TEST_F(Watches, ATemporaryRuleAgesWhileTheAgentIsDown) {
    const auto crash = [&](std::chrono::seconds down) {
        clock.Advance(down);
        Restart();
        facility->SaveConfiguration();  // as the saver does once the list is restored
    };
    firewall().temp_rules.BlockHost(kServer, 10, kProtocolTcp);
    facility->SaveConfiguration();
    TakeLog();
    // Twelve minute passes would have ended it.
    for (int crashes = 0; crashes < 14; ++crashes) crash(50s);
    EXPECT_THAT(TempRulesInDriver(), SizeIs(1)) << "after 700 seconds";
    crash(50s);
    EXPECT_THAT(TempRulesInDriver(), IsEmpty()) << "after 750 seconds";
    EXPECT_THAT(TakeLogIds(), ElementsAre(21));

    firewall().temp_rules.BlockHost(kServer, 3, kProtocolTcp);
    facility->SaveConfiguration();
    clock.MoveWallClock(-1h);
    crash(0s);
    PassMinutes(4);
    EXPECT_THAT(TempRulesInDriver(), SizeIs(1));
    PassMinutes(1);
    EXPECT_THAT(TempRulesInDriver(), IsEmpty());
}

// Loaded rules never make way, so a block may find the table full; it waits for room until its time is over.
TEST_F(Watches, ABlockThatFindsTheTableFullIsMadeWhenRoomComes) {
    constexpr uint16_t kStrategyRules = 1310;  // as many as a strategy file holds
    ASSERT_EQ(Install(PassRules(kStrategyRules)), 0);
    for (size_t rule = kStrategyRules; rule < kMaxFwRules; ++rule) {
        ASSERT_TRUE(firewall().temp_rules.AddTempRule({.source = RuleAddresses::Host(kClient)}, 1));
    }
    TakeLog();
    firewall().temp_rules.BlockHost(kServer, 10, kProtocolTcp);
    firewall().temp_rules.BlockHost(Ipv4(192, 0, 2, 10), 0, kProtocolTcp);
    EXPECT_THAT(TakeLogIds(), ElementsAre(10, 10));
    PassMinutes(2);
    EXPECT_THAT(TempRulesInDriver(), SizeIs(kMaxFwRules - kStrategyRules)) << "still no room";
    EXPECT_THAT(firewall().temp_rules.Entries(), SizeIs(kMaxFwRules - kStrategyRules + 1))
        << "the shorter block's time is over";
    // The manager's rules end at the third pass, and make room for the block.
    PassMinutes(1);
    ASSERT_THAT(TempRulesInDriver(), SizeIs(1));
    EXPECT_EQ(TempRulesInDriver()[0].rule.source, RuleAddresses::Host(kServer));
    EXPECT_EQ(TakeLogIds().back(), 20);
    PassMinutes(8);
    EXPECT_THAT(TempRulesInDriver(), SizeIs(1));
    PassMinutes(1);
    EXPECT_THAT(TempRulesInDriver(), IsEmpty());
}

// Blocks that wait for room while the agent is down: one whose time runs out was never made, and ends unreported; one
// that finds room at the restart is reported made.
TEST_F(Watches, AWaitingBlockIsReportedOnlyOnceMadeAlsoAcrossARestart) {
    constexpr uint16_t kStrategyRules = 1310;
    ASSERT_EQ(Install(PassRules(kStrategyRules)), 0);
    for (size_t rule = kStrategyRules; rule < kMaxFwRules; ++rule) {
        ASSERT_TRUE(firewall().temp_rules.AddTempRule({.source = RuleAddresses::Host(kClient)}, 1));
    }
    firewall().temp_rules.BlockHost(kServer, 10, kProtocolTcp);
    firewall().temp_rules.BlockHost(Ipv4(192, 0, 2, 10), 0, kProtocolTcp);
    facility->SaveConfiguration();
    TakeLog();
    clock.Advance(3min);
    Restart();
    ASSERT_THAT(TempRulesInDriver(), SizeIs(1));
    EXPECT_EQ(TempRulesInDriver()[0].rule.source, RuleAddresses::Host(kServer));
    const std::vector<int> logged = TakeLogIds();
    EXPECT_THAT(logged, testing::Contains(20));
    EXPECT_THAT(logged, testing::Not(testing::Contains(21)));
}

TEST_F(Watches, AUsersRulesAreAnnouncedBeforeTheyEndAndGoAtLogOut) {
    const UserGrant grant{kServer, kActionAlert | kActionLog, 1599, 42, "a-long-user-name"};
    const AgentRule rule{.source = RuleAddresses::Host(kServer), .action = kActionPass};
    ASSERT_TRUE(firewall().temp_rules.AddAuthTempRule(rule, 4, grant));
    ASSERT_TRUE(firewall().temp_rules.AddTempRule(rule, 4));
    facility->SaveConfiguration();
    Restart();  // without a strategy, so the driver still holds both
    std::vector<UserGrant> invited;
    firewall().hooks.user_rule_ending = [&](const UserGrant& ending) { invited.push_back(ending); };
    PassMinutes(3);
    EXPECT_THAT(invited, IsEmpty());
    PassMinutes(1);
    EXPECT_THAT(invited, ElementsAre(grant));

    firewall().temp_rules.RemoveUserRules(kServer);
    EXPECT_THAT(TempRulesInDriver(), SizeIs(1));
    EXPECT_THAT(TakeAlerts(), ElementsAre(testing::Field(&AlertRecord::filter_name, "a-long-us")));
    EXPECT_THAT(TakeLogIds(), ElementsAre(103));
}

// The minute pass that asks a user to log in again may fall while the agent is down: the first one after the restart
// asks instead, while the rule still has its last minutes.
TEST_F(Watches, AUserWhoseAskingFellWhileTheAgentWasDownIsAskedAfterTheRestart) {
    const UserGrant grant{kServer, 0, 1599, 42, "user"};
    const AgentRule rule{.source = RuleAddresses::Host(kServer), .action = kActionPass};
    ASSERT_TRUE(firewall().temp_rules.AddAuthTempRule(rule, 4, grant));
    facility->SaveConfiguration();
    clock.Advance(4min);  // the fourth pass would have asked
    Restart();
    std::vector<UserGrant> invited;
    firewall().hooks.user_rule_ending = [&](const UserGrant& ending) { invited.push_back(ending); };
    PassMinutes(1);
    EXPECT_THAT(invited, ElementsAre(grant));
    EXPECT_THAT(TempRulesInDriver(), SizeIs(1));
    PassMinutes(1);
    EXPECT_THAT(invited, SizeIs(1));
    EXPECT_THAT(TempRulesInDriver(), IsEmpty());
}

TEST_F(Watches, TheSixthRefusedPasswordBlocksTheClientAlsoAfterAReinstallation) {
    properties.settings.firewall.passwords.action = kActionAlert | kActionSuspend;
    properties.monitored_networks.push_back({kServer, UINT32_MAX});  // both sides are counted, the refusal once
    for (int round = 0; round < 2; ++round) {
        clock.Advance(5min);
        ASSERT_EQ(Install(PassRules(1)), 0);
        RefusePasswords(5);
        EXPECT_THAT(TempRulesInDriver(), IsEmpty());
        See({Out({kClient, 1031}, {kServer, 23}), In({kServer, 23}, {kClient, 1031}, 60, "\r\nLogin iNcorrect")});
        EXPECT_THAT(TakeAlertIds(), ElementsAre(17));
        EXPECT_THAT(TakeLogIds(), ElementsAre(7, 25, 25, 20));
        RefusePasswords(6);
        ASSERT_THAT(TempRulesInDriver(), SizeIs(1)) << "a second block only prolongs the first";
        EXPECT_EQ(TempRulesInDriver()[0].rule.source, RuleAddresses::Host(kClient));
        EXPECT_EQ(TempRulesInDriver()[0].rule.protocol, kProtocolTcp);
    }
}

TEST_F(Watches, ARefusalCountsOnlyOnAConnectionThatTheClientOpenedToTheServer) {
    properties.settings.firewall.passwords.action = kActionAlert | kActionSuspend;
    ASSERT_EQ(Install(PassRules(1)), 0);
    FwEventRecord call_from_outside = Out({kClient, 1033}, kFtp);
    call_from_outside.frame.direction = Direction::Inbound;  // as forged by whoever sends the refusals
    const struct {
        const char* name;
        uint16_t client_port;
        std::vector<FwEventRecord> opening;
    } cases[] = {
        {"no connection", 1030, {}},
        {"a connection to another port", 1031, {Out({kClient, 1031}, {kServer, 80})}},
        {"a connection met in mid-stream", 1032, {Out({kClient, 1032}, kFtp, kTcpPsh | kTcpAck)}},
        {"a call that came the way of the refusals", 1033, {call_from_outside}},
    };
    for (const auto& forged : cases) {
        See(forged.opening);
        Refuse(6, {kClient, forged.client_port});
        EXPECT_THAT(TempRulesInDriver(), IsEmpty()) << forged.name;
        EXPECT_THAT(TakeAlertIds(), IsEmpty()) << forged.name;
    }
    RefusePasswords(6);
    EXPECT_THAT(TempRulesInDriver(), SizeIs(1));
    EXPECT_THAT(TakeAlertIds(), ElementsAre(17));
}

TEST_F(Watches, OffencesAreForgottenAfterTheirWindowAndHeldFor512Hosts) {
    ASSERT_EQ(SendProperties(), 0);
    RefusePasswords(5);
    PassMinutes(10);
    EXPECT_EQ(firewall().monitor.SuspiciousCount(), 0u);
    for (uint32_t other = 1; other <= 512; ++other) RefusePasswords(1, kClient + other);
    RefusePasswords(6);
    HoldTelnetSession(1s);
    EXPECT_EQ(firewall().monitor.SuspiciousCount(), 512u);
    EXPECT_THAT(TakeAlertIds(), IsEmpty());
}

TEST_F(Watches, TheFifthShortTelnetSessionRaisesTheAlert) {
    for (const auto duration : {30s, 60s, 61s, 0s, 1s}) HoldTelnetSession(duration);
    PassMinutes(1);
    EXPECT_THAT(TakeAlertIds(), IsEmpty());
    HoldTelnetSession(5s);
    EXPECT_THAT(TakeAlertIds(), ElementsAre(18));
}

TEST_F(Watches, OnlyATelnetCallOfItsClientCountsAsAShortSession) {
    const Endpoint client{kClient, 1030}, telnet{kServer, 23};
    const auto pushed = [](FwEventRecord record) {
        record.frame.tcp_flags = kTcpPsh | kTcpAck;
        return record;
    };
    // Segments that anyone can send, met in mid-stream and answered by the other end's reset.
    for (int round = 0; round < 6; ++round) {
        See({pushed(In(telnet, client)), Out(client, telnet, kTcpRst)});
        See({pushed(Out(client, telnet)), In(telnet, client), Out(client, telnet, kTcpRst)});
    }
    EXPECT_THAT(TakeAlertIds(), IsEmpty());
    for (int session = 0; session < 5; ++session) HoldTelnetSession(1s);
    EXPECT_THAT(TakeAlertIds(), ElementsAre(18));
}

TEST_F(Watches, ACallInAForgedNameCountsForNobody) {
    const Endpoint telnet{kServer, 23};
    // The server's SYN-ACK goes to the named client, whose reset ends the session at once.
    for (uint16_t port = 1030; port < 1036; ++port) {
        FwEventRecord call = In({kClient, port}, telnet);
        call.frame.tcp_flags = kTcpSyn;
        FwEventRecord reset = In({kClient, port}, telnet);
        reset.frame.tcp_flags = kTcpRst;
        See({call, Out(telnet, {kClient, port}, kTcpSyn | kTcpAck), reset});
    }
    EXPECT_THAT(TakeAlertIds(), IsEmpty());
    for (int session = 0; session < 5; ++session) HoldTelnetSession(1s);
    EXPECT_THAT(TakeAlertIds(), ElementsAre(18));
}

TEST_F(Watches, AFloodOfCallsInForgedNamesHidesNoPasswordGuessing) {
    ASSERT_EQ(SendProperties(), 0);
    const auto flood = [&](uint32_t first) {
        std::vector<FwEventRecord> calls;
        for (uint32_t caller = first; caller < first + SessionMonitor::kMaxSessions; ++caller) {
            calls.push_back(In({caller, 1024}, {kClient, 80}));
            calls.back().frame.tcp_flags = kTcpSyn;
        }
        See(calls);
    };
    // Before the log-in and while it goes on.
    flood(Ipv4(198, 18, 0, 0));
    See({Out({kClient, 1030}, kFtp), In(kFtp, {kClient, 1030}, 60, "220 Ready.")});
    flood(Ipv4(198, 19, 0, 0));
    Refuse(6, {kClient, 1030});
    EXPECT_THAT(TakeAlertIds(), ElementsAre(17));
}

// The guesser's own connections to a public server, each answered, fill the session table before the log-in.
TEST_F(Watches, AGuesserWhoFillsTheSessionTableIsStillCounted) {
    ASSERT_EQ(SendProperties(), 0);
    std::vector<FwEventRecord> connections;
    for (uint16_t port = 0; port < SessionMonitor::kMaxSessions; ++port) {
        const Endpoint own{kServer, static_cast<uint16_t>(port + 1024)}, web{kClient, 80};
        connections.push_back(In(own, web));
        connections.back().frame.tcp_flags = kTcpSyn;
        connections.push_back(Out(web, own, kTcpSyn | kTcpAck));
        connections.push_back(Out(web, own, kTcpAck | kTcpPsh));
    }
    See(connections);
    RefusePasswords(6);
    EXPECT_THAT(TakeAlertIds(), ElementsAre(17));
}

TEST_F(Watches, AQuotaIsExceededByItsLastByteAndRenewedEachPeriod) {
    properties.limited_hosts = {{kClient - 1, kClient + 1, 1000, kActionAlert | kActionLog | kActionSuspend, 5}};
    ASSERT_EQ(SendProperties(), 0);
    See({Out({kClient, 1030}, {kServer, 80}, kTcpSyn, 900)});
    clock.Advance(61min);
    See({Out({kClient, 1030}, {kServer, 80}, kTcpAck, 600), In({kServer, 80}, {kClient + 1, 1030}, 400)});
    EXPECT_THAT(TakeAlertIds(), IsEmpty());
    See({In({kServer, 80}, {kClient, 1030}, 1)});
    EXPECT_THAT(TakeAlertIds(), ElementsAre(19));
    EXPECT_THAT(TakeLogIds(), ElementsAre(24, 20));
    ASSERT_THAT(TempRulesInDriver(), SizeIs(1));
    EXPECT_EQ(TempRulesInDriver()[0].rule.source, RuleAddresses::Host(kClient - 1));
}

TEST_F(Watches, RulesAreSortedAndFilesSavedWhenTheirMinuteComes) {
    properties.settings.firewall.sort_rules = 1;
    properties.settings.firewall.sort_minutes = 20;
    ASSERT_EQ(Install(PassRules(3)), 0);
    driver.Out(test::Udp({kClient, 1030}, {kServer, 3}));
    firewall().frames.ReadEvents();
    std::filesystem::remove(InstalledFile("Filter.ini"));
    const auto done = [&] {
        return std::tuple(FileExists(InstalledFile("Filter.ini")),
                          DriverRules(RuleListType::Strategy)[0].rule == PassRules(3)[2],
                          FileExists(InstalledFile("STATSTCS.BIN")));
    };
    PassMinutes(14);
    EXPECT_EQ(done(), std::tuple(false, false, false));
    PassMinutes(6);
    EXPECT_EQ(done(), std::tuple(true, true, false));
    PassMinutes(10);
    EXPECT_EQ(done(), std::tuple(true, true, true));
}

TEST(FwDebugFilter, ShowsWhatItsFlagsSelect) {
    const FwEventRecord frame = Out({kClient, 1030}, {kServer, 80});
    const std::pair<const char*, bool> filters[] = {
        {":1.0.0.0.0", true},
        {":2.0.0.0.0", false},
        {":1.1.3.0.0", false},
        {":1.1.4.1.1/10.0.0.5/192.0.2.9", true},
        {":1.1.0.1.1/10.0.0.6/192.0.2.9", false},
        {":1.80.0.1.1/10.0.0.6/192.0.2.9", true},
        {":1.1.0.2.0/10.9.9.9", true},
        {":1.1.0.0.4/10.0.0.5", true},
        {":1.1.0.8.0/10.0.0.5", false},
        {":0x1.0xff.4.1.1/1.1.1.1/1.1.1.1", true},
    };
    for (const auto& [text, shown] : filters) {
        FwDebugFilter filter;
        EXPECT_TRUE(filter.Parse(text)) << text;
        EXPECT_EQ(filter.Line(frame).value_or(""), shown ? " 0   40 TCP:02 10.0.0.5(1030 to 192.0.2.9(80 Pass." : "")
            << text;
    }
    for (const std::string& text :
         std::vector<std::string>{"", ":4.0.0.0.0", ":1.100.0.0.0", ":1.0.0.0", ":1.1.0.1.0", ":1.1.0.1.0/1.2.3.256",
                                  ":1.1.0.1.0/" + std::string(4000, '9')}) {
        EXPECT_FALSE(FwDebugFilter().Parse(text)) << text;
    }
    FwEventRecord reset = frame;
    reset.frame.direction = Direction::HalfOpen;
    reset.reason = kHalfOpenReset;
    EXPECT_EQ(FwDebugFilter{.functions = 2}.Line(reset),
              " 0 SYN ! RESET  10.000.000.005(01030 -- 192.000.002.009(00080");
}

}  // namespace
}  // namespace quorvane::agent
