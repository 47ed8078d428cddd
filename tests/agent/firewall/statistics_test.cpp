#include "protocol/counters_messages.h"
#include "tests/agent/firewall/firewall_fixture.h"

namespace quorvane::agent {
namespace {

constexpr Endpoint kWeb{kServer, 80};
constexpr Endpoint kBrowser{kClient, 1030};

FwEventRecord RuleReport(uint8_t type, FwEventRecord frame, uint16_t rule_id = 0) {
    frame.frame.total_length = 0;
    frame.type = type;
    frame.rule_id = rule_id;
    return frame;
}

class Statistics : public FirewallTest {
protected:
    void SetUp() override {
        ASSERT_EQ(SendProperties(), 0);
        TakeLog();
    }

    static Bytes Query(StatisticsKind kind, DateTime from = {2001, 1, 1}, DateTime to = {2001, 12, 31}) {
        return EncodeStatisticsMessage(
            {{.from = from, .to = to, .kind = kind, .host = kClient, .only_that_host = true}});
    }

    std::vector<DaySummary> Days(DateTime from = {2001, 1, 1}, DateTime to = {2001, 12, 31}) {
        return DecodeStatisticsMessage(Send(Request::GetStatistics, Query(StatisticsKind::DaySummaries, from, to)).body)
            .value()
            .days;
    }

    // Each reply's code and body length.
    std::vector<std::pair<int, size_t>> Shape(Request code, ByteView body = {}, std::optional<uint16_t> id = {}) {
        std::vector<std::pair<int, size_t>> shape;
        for (const test::Response& reply : Collect(*facility, code, body, id))
            shape.emplace_back(static_cast<int>(reply.code), reply.body.size());
        return shape;
    }

    std::vector<SessionItem> Sessions() {
        return DecodeSessionsPart(Send(Request::GetActiveSessions).body).value().items;
    }
    std::vector<ConnectionRecord> Connections() {
        return DecodeConnectionsPart(Send(Request::GetConnections).body).value().records;
    }
    HostEntry Client() { return firewall().monitor.Host(kClient).value(); }
};

TEST_F(Statistics, ASessionIsCountedBothWaysAndListedTowardsItsMonitoredHost) {
    See({In(kWeb, kBrowser), Out(kBrowser, {Ipv4(192, 0, 2, 255), 80}), Out({kServer + 1, 1}, kWeb)});
    EXPECT_THAT(Sessions(), IsEmpty()) << "mid-stream, broadcast, not monitored";

    const uint32_t start = clock.Now();
    See({RuleReport(kDynamicRuleMade, Out(kBrowser, kWeb), 77), Out(kBrowser, kWeb, kTcpSyn, 60)});
    clock.Advance(10s);
    FwEventRecord tied = In({kServer, 20}, {kClient, 4000}, 500);
    tied.rule_id = 77;
    See({In(kWeb, kBrowser, 1500), tied});
    EXPECT_THAT(Sessions(), ElementsAre(SessionItem{
                                {kServer, kClient, 80, 1030, 6}, start, 10, {60, 1, start}, {2000, 2, start + 10}}));

    ASSERT_EQ(Install(PassRules(1)), 0);
    See({tied});
    EXPECT_EQ(Sessions().at(0).sent.frames, 2u) << "the id names another rule now";
}

TEST_F(Statistics, SessionsEndInEveryWayAndTheirTracksExpire) {
    FwEventRecord reset = Out(kBrowser, kWeb);
    reset.frame.direction = Direction::HalfOpen;
    reset.reason = kHalfOpenReset;
    const std::function<void()> endings[] = {
        [&] { See({Out(kWeb, kBrowser, kTcpRst)}); },
        [&] { See({RuleReport(kDynamicRuleExpired, Out(kWeb, kBrowser))}); },
        [&] { See({reset}); },
        [&] { firewall().monitor.EndIdleSessions(120); },
        [&] { Send(Request::ClearStatistics); },
    };
    for (const auto& end : endings) {
        See({Out(kBrowser, kWeb)});
        clock.Advance(119s);
        firewall().monitor.EndIdleSessions(120);
        ASSERT_THAT(Sessions(), SizeIs(1));
        clock.Advance(1s);
        end();
        EXPECT_THAT(Sessions(), IsEmpty());
        clock.Advance(179s);
        EXPECT_THAT(Connections(), SizeIs(1));
        clock.Advance(1s);
        EXPECT_THAT(Connections(), IsEmpty());
    }
    EXPECT_EQ(Days().at(0).day.active_seconds, 5 * 300u) << "each period once";
    EXPECT_EQ(Days().at(0).day.connections, 5u);
    EXPECT_EQ(Decoded(DecodeFwCountersReply, Send(Request::GetFwCounters).body).value().passed, 6u) << "never cleared";
}

TEST_F(Statistics, SessionsThatShareAPortAreOneConnection) {
    See({Out(kBrowser, kWeb), Out({kClient, 1031}, kWeb), Out({kClient, 1032}, kWeb), In(kWeb, kBrowser, 1000),
         Out(kBrowser, {kServer, 25})});
    clock.Advance(7s);
    const ConnectionEnds web{.address_a = kClient,
                             .address_b = kServer,
                             .a_monitored = true,
                             .protocol = 6,
                             .port_a = 1030,
                             .port_b = 80,
                             .port_b_shared = 2};
    ASSERT_THAT(Connections(), SizeIs(2));
    EXPECT_EQ(Connections()[0], (ConnectionRecord{web, {120, 1000}, 3, 7}));
    EXPECT_EQ(Client().links.front().connection.ends, web);
    EXPECT_EQ(Client().links.front().connection.bytes, (ConnectionBytes{120, 1000}));
}

TEST_F(Statistics, LongListsGoOutInPartsAndOnlyOnce) {
    using Part = std::pair<int, size_t>;
    for (uint32_t n = 0; n < 120; ++n) See({Out(kBrowser, {kServer + n, 80})});
    EXPECT_THAT(Shape(Request::GetActiveSessions, {}, 0), ElementsAre(Part(34, 6 + 87 * 46), Part(35, 6 + 33 * 46)));
    EXPECT_THAT(Shape(Request::GetActiveSessions, {}, 0), ElementsAre(Part(35, 6)));
    EXPECT_THAT(Shape(Request::GetConnections, {}, 0),
                ElementsAre(Part(40, 8 + 69 * 58), Part(40, 8 + 51 * 58), Part(41, 8)));
    EXPECT_THAT(Shape(Request::GetConnections, {}, 0), ElementsAre(Part(41, 8)));
    EXPECT_THAT(Collect(*facility, Request::GetConnections).back().body, ElementsAre(0, 0, 0, 0, 3, 0, 0, 0));

    const Bytes query = Query(StatisticsKind::Connections);
    EXPECT_THAT(Shape(Request::GetStatistics, query, 0),
                ElementsAre(Part(37, 40 + 51 * 78), Part(37, 40 + 51 * 78), Part(37, 40 + 18 * 78), Part(38, 40)));
    EXPECT_THAT(Shape(Request::GetStatistics, query, 0), ElementsAre(Part(38, 40)));
    EXPECT_EQ(
        DecodeStatisticsMessage(Collect(*facility, Request::GetStatistics, query).back().body).value().query.total,
        120);
    EXPECT_THAT(Shape(Request::GetStatistics, Query(StatisticsKind{2})), ElementsAre(Part(3, 0)));
}

// Each collection asks for the minutes since the one before; a connection's final counts must fall into one of them.
TEST_F(Statistics, AConnectionThatClosedAfterACollectionGoesOutInTheNextOnce) {
    const auto minute = [&](std::chrono::minutes later) { return ToDateTime((clock.Now() / 60 + later.count()) * 60); };
    const auto collect = [&](DateTime from, DateTime to) {
        return DecodeStatisticsMessage(Send(Request::GetStatistics, Query(StatisticsKind::Connections, from, to)).body)
            .value()
            .connections;
    };
    const DateTime start = minute(0min);
    See({Out(kBrowser, kWeb)});
    clock.Advance(2min);
    const DateTime first_end = minute(0min);
    ASSERT_THAT(collect(start, first_end), ElementsAre(testing::Field(&HostConnection::bytes, ConnectionBytes{40, 0})));

    clock.Advance(10s);
    See({In(kWeb, kBrowser, 1500), Out(kBrowser, kWeb, kTcpRst)});
    clock.Advance(4min);
    EXPECT_THAT(Connections(), IsEmpty());
    ASSERT_TRUE(Client().links.front().connection.closed);
    const DateTime second_end = minute(10min);
    EXPECT_THAT(collect(first_end, second_end),
                ElementsAre(testing::Field(&HostConnection::bytes, ConnectionBytes{40, 1500})));
    EXPECT_THAT(collect(second_end, minute(20min)), IsEmpty());
}

TEST_F(Statistics, NineDaysOfHistoryAreKept) {
    for (uint16_t day = 0; day < 12; ++day) {
        See({Out(kBrowser, kWeb, kTcpSyn, 100 + day), Out(kBrowser, kWeb, kTcpRst, 1000)});
        EXPECT_EQ(FileExists(InstalledFile("A000005.1")), day > 0);
        PassMinutes(3);
        clock.Advance(24h - 3min);
    }
    std::vector<uint32_t> totals;
    for (const DaySummary& summary : Days()) totals.push_back(summary.day.total);
    EXPECT_THAT(totals, ElementsAre(1111, 1110, 1109, 1108, 1107, 1106, 1105, 1104, 1103, 1102));
    EXPECT_THAT(Days({2001, 2, 4, 23}, {2001, 2, 5}), SizeIs(2));
    EXPECT_EQ(std::filesystem::file_size(InstalledFile("A000005.9")), 140u + 88u);
    const Bytes one_day = Query(StatisticsKind::Connections, {2001, 2, 4}, {2001, 2, 5});
    EXPECT_THAT(DecodeStatisticsMessage(Send(Request::GetStatistics, one_day).body).value().connections, SizeIs(1));
}

// The agent is killed after a host's day has rolled over and before the next save, which holds the day that ended.
TEST_F(Statistics, ADayIsWrittenToTheHistoryOnceWhateverCrashFollowsItsRoll) {
    const auto day_dates = [&] {
        std::vector<uint16_t> dates;
        for (const DaySummary& summary : Days()) dates.push_back(summary.day.day.day);
        return dates;
    };
    See({Out(kBrowser, kWeb, kTcpSyn, 100)});
    clock.Advance(24h);
    See({Out(kBrowser, kWeb, kTcpRst, 200)});
    firewall().monitor.SaveStatistics();
    See({Out(kBrowser, kWeb, kTcpSyn, 300)});
    clock.Advance(24h);
    See({Out(kBrowser, kWeb, kTcpRst, 400)});
    const std::vector<uint16_t> before = day_dates();
    ASSERT_THAT(before, SizeIs(3));

    Restart();
    See({Out(kBrowser, kWeb, kTcpRst, 500)});
    EXPECT_EQ(day_dates(), before);
    EXPECT_EQ(Days().at(1).day.total, 500u) << "the day as its roll saw it";

    // Killed between the shift and the new day's file: that shift is not made again.
    ASSERT_TRUE(RemoveFile(InstalledFile("A000005.1")));
    Restart();
    See({Out(kBrowser, kWeb, kTcpRst, 600)});
    EXPECT_EQ(day_dates(), before);
    EXPECT_EQ(Days().at(1).day.total, 200u) << "the day as it was saved";
}

TEST_F(Statistics, AMinuteAcrossTheEndOfJanuaryIsAMinute) {
    clock.Advance(14h + 59min + 30s);
    See({Out(kBrowser, kWeb)});
    clock.Advance(20s);
    See({In(kWeb, kBrowser)});
    clock.Advance(20s);
    See({In(kWeb, kBrowser)});
    clock.Advance(20s);
    See({In(kWeb, kBrowser)});
    EXPECT_EQ(Connections().at(0).age, 60u);
    const std::vector<DaySummary> days = Days();
    ASSERT_THAT(days, SizeIs(2));
    EXPECT_EQ(days[0].day.connection_seconds, 60u);
    EXPECT_EQ(days[0].day.active_seconds + days[1].day.active_seconds, 60u);
}

TEST_F(Statistics, TheFileBringsTheDayBackUnlessItIsDamaged) {
    See({Out(kBrowser, kWeb), In(kWeb, kBrowser, 1500), Out({kClient + 1, 1030}, kWeb)});
    facility->Stop();
    Restart();
    EXPECT_EQ(Days().at(0).day.total, 1540u);
    EXPECT_TRUE(Client().links.front().connection.closed);
    See({Out({kClient, 1031}, kWeb)});
    EXPECT_EQ(Client().day.connections, 1u) << "the connection goes on";
    EXPECT_EQ(Client().links.front().connection.bytes, (ConnectionBytes{80, 1500}));

    Bytes file = ReadFile(InstalledFile("STATSTCS.BIN")).value();
    ASSERT_THAT(file, SizeIs(2 * (140 + 88) + 4));
    file[140 + 30] ^= 1;
    EXPECT_TRUE(DecodeStatisticsFile(file)) << "connections are outside the checksum";
    file[8] ^= 1;
    ASSERT_TRUE(WriteInstalledFile("STATSTCS.BIN", file));
    Restart();
    EXPECT_THAT(firewall().monitor.HostAddresses(), IsEmpty());
}

TEST_F(Statistics, ANewHostTakesOverTheStalestEntryButNotItsTraffic) {
    const auto host = [](uint32_t n) { return Ipv4(10, 1, 0, 0) + n; };
    See({Out(kBrowser, kWeb)});
    clock.Advance(1s);
    for (uint32_t n = 1; n < 1024; ++n) See({Out({host(n), 1030}, kWeb)});
    clock.Advance(1s);
    See({Out({host(2000), 1030}, {host(2001), 80})});
    EXPECT_THAT(firewall().monitor.HostAddresses(), SizeIs(1024));
    EXPECT_FALSE(firewall().monitor.Host(kClient));

    See({In(kWeb, kBrowser, 1500), Out(kBrowser, kWeb, kTcpFin)});
    for (const uint32_t address : {host(2000), host(2001)}) {
        const HostEntry entry = firewall().monitor.Host(address).value();
        ASSERT_THAT(entry.links, SizeIs(1));
        EXPECT_EQ(entry.links.front().connection.bytes, (ConnectionBytes{40, 0}));
    }
}

TEST_F(Statistics, AFloodFillsTheTablesOnlyToTheirLimits) {
    uint32_t target = Ipv4(20, 0, 0, 0);
    for (int wave = 0; wave < 4; ++wave) {
        std::vector<FwEventRecord> flood;
        for (int n = 0; n < 40'000; ++n) flood.push_back(Out(kBrowser, {++target, 80}));
        See(flood);
        EXPECT_THAT(firewall().monitor.Sessions(), SizeIs(SessionMonitor::kMaxSessions));
        firewall().monitor.ClearSessions();
        PassMinutes(3);
    }
    EXPECT_EQ(Client().links.size(), HostTable::kMaxLinks);
    EXPECT_EQ(Client().day.sent, 4 * 40'000 * 40u);
}

TEST_F(Statistics, ActivityOutsideTheLearnedHoursRaisesTheAlert) {
    properties.settings.firewall.time_frame_alert = 1;
    ASSERT_EQ(SendProperties(), 0);
    for (int hour = 9; hour <= 18; ++hour, clock.Advance(1h)) See({Out(kBrowser, kWeb)});
    EXPECT_THAT(TakeAlertIds(), IsEmpty());
    clock.Advance(3h);
    See({Out(kBrowser, kWeb)});
    EXPECT_THAT(TakeAlertIds(), ElementsAre(16)) << "22:00 is four hours after 18:00";
    clock.Advance(14h);
    See({Out(kBrowser, kWeb)});
    EXPECT_THAT(TakeAlertIds(), IsEmpty()) << "noon";
}

}  // namespace
}  // namespace quorvane::agent
