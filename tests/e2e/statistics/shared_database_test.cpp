// Two Managers that keep one database, against a real gateway: they collect at the same moment and receive the same
// alerts, and the database holds what crossed, each thing once. On a SQLite file and on a PostgreSQL server.

#include <future>
#include <set>
#include <thread>

#include <fmt/format.h>

#include "console/logs/database/console_databases.h"
#include "console/logs/record_intake.h"
#include "console/logs/statistics/connections_collector.h"
#include "console/logs/statistics/report_cursor.h"
#include "protocol/property_messages.h"
#include "protocol/rule_messages.h"
#include "tests/support/database/test_databases.h"
#include "tests/support/eventually.h"
#include "tests/support/gateway/gateway.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/lab/traffic.h"

namespace quorvane::test {
namespace {

using console::CollectorEvent;
using console::ConsoleDatabases;
using console::OnError;

constexpr Endpoint kWeb{Site::kOutside, 80};
constexpr uint16_t kFlows = 80;  // the agent queues no more than 90 alerts that frames raise
constexpr uint16_t kFirstSourcePort = 20000;
constexpr uint16_t kFirstTargetPort = 30000;
constexpr size_t kPayload = 100;
constexpr size_t kBeforeFirstCollection = 60'000;
constexpr size_t kAfterFirstCollection = 40'000;
constexpr IpNetwork kInsideNetwork{Ipv4(10, 0, 0, 0), Ipv4(255, 255, 255, 0)};
constexpr IpNetwork kOutsideNetwork{Ipv4(192, 0, 2, 0), Ipv4(255, 255, 255, 0)};

// What one Manager keeps: its connections to the shared database.
struct SharingManager {
    std::vector<odbc::Error> shown;
    ConsoleDatabases db{[this](const odbc::Error& error) { shown.push_back(error); }};
    console::NameResolver resolver{[](uint32_t, const std::string&) {}};
};

class SharedDatabase : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        Manager commander = site_.quorvane.Commander();
        const AgentRule inside_out{.source = RuleAddresses::Network(kInsideNetwork.address, kInsideNetwork.mask),
                                   .destination = RuleAddresses::Network(kOutsideNetwork.address, kOutsideNetwork.mask),
                                   .action = kActionPass | kActionAlert};
        ASSERT_EQ(commander.AskInParts(Request::LoadFwFilter, EncodeFilterMessages({"Office"}, std::vector{inside_out}))
                      .back(),
                  Reply::NeedMore);
        ASSERT_EQ(
            commander
                .AskInParts(Request::LoadFwProperties, EncodePropertyMessages({.monitored_networks = {kInsideNetwork}}))
                .back(),
            Reply::Ok);
    }

    // Both Managers at once, each over its own session. Gives the minute up to which each has stored.
    std::vector<DateTime> CollectAtOnce(DateTime stamps, DateTime agent_time) {
        std::vector<std::optional<DateTime>> finished(std::size(managers_));
        std::vector<std::unique_ptr<console::ConnectionsCollector>> collectors;
        for (size_t n = 0; n < std::size(managers_); ++n) {
            collectors.push_back(std::make_unique<console::ConnectionsCollector>(
                console::CollectorParams{ProtectedSite::kAgent, DefaultKey(), stamps, agent_time, 60, kToPass},
                console::StatisticsWriter(managers_[n].db, managers_[n].resolver, "gateway", {.resolve_names = false}),
                [&finished, n](const CollectorEvent& event) {
                    if (event.kind == CollectorEvent::Kind::Finished) finished[n] = event.stamps;
                }));
        }
        EXPECT_TRUE(WaitFor([&] { return std::ranges::none_of(collectors, &console::ConnectionsCollector::IsBusy); }));
        std::vector<DateTime> ends;
        for (const std::optional<DateTime>& end : finished) ends.push_back(end.value_or(DateTime{}));
        return ends;
    }

    // What the agent itself holds of the inside host, from its first day on.
    StatisticsMessage AgentHolds(StatisticsKind kind) {
        Manager receiver = site_.quorvane.Session(Role::StatisticsReceiver);
        const Bytes query = EncodeStatisticsMessage({{{1999, 1, 1}, {2999, 1, 1}, kind}});
        StatisticsMessage held;
        for (const Response& reply : receiver.Collect(Request::GetStatistics, query, Reply::NotLastStatistics)) {
            const StatisticsMessage part = DecodeStatisticsMessage(reply.body).value();
            std::ranges::copy(part.connections, std::back_inserter(held.connections));
            std::ranges::copy(part.days, std::back_inserter(held.days));
        }
        return held;
    }
    std::vector<HostConnection> AgentRecords() { return AgentHolds(StatisticsKind::Connections).connections; }

    int64_t Statistics(const std::string& sql) { return managers_[0].db.statistics.Run({sql}, OnError::Show).Number(); }

    static DateTime MinutesFromNow(int minutes) { return ToDateTime((std::time(nullptr) / 60 + minutes) * 60); }

    // Starts the agent again with its clock `ahead` seconds ahead of this machine's, which must be on UTC; at most a
    // day either way.
    void ShiftAgentClock(std::time_t ahead) {
        const std::time_t shift = std::abs(ahead);
        StartAgentIn(
            fmt::format("QRV{}{:02}:{:02}:{:02}", ahead < 0 ? '+' : '-', shift / 3600, shift / 60 % 60, shift % 60),
            ahead);
    }
    // Starts the agent again in the time zone `tz`, whose clock is then `ahead` seconds ahead of this machine's.
    void StartAgentIn(const std::string& tz, std::time_t ahead) {
        ASSERT_EQ(site_.quorvane.StopAgent(), 0);
        site_.gateway.SetEnv("TZ", tz);
        site_.quorvane.StartAgent();
        agent_ahead_ = ahead;
    }
    // A thousand bytes to the echo server and back.
    static void EchoOnce(int flow) {
        Bytes sent(1000, 'e');
        Bytes back(sent.size());
        ASSERT_EQ(SendAll(flow, sent, kToPass), IoResult::Done);
        ASSERT_EQ(ReceiveExactly(flow, back, kToPass), IoResult::Done);
    }
    DateTime AgentTime(std::time_t later = 0) const { return ToDateTime(std::time(nullptr) + agent_ahead_ + later); }
    static constexpr std::time_t kSecondsPerDay = 24 * 60 * 60;
    std::time_t agent_ahead_ = 0;

    ProtectedSite site_;
    EchoServer web_{site_.outside, kWeb.port};
    TestDatabases databases_{GetParam()};
    Host::Visit visit_{site_.inside};
    SharingManager managers_[2];
};

TEST_P(SharedDatabase, EveryConnectionAndAlertIsStoredOnceWithTheBytesThatCrossed) {
    // Both Managers hear every alert.
    Manager hearing[] = {site_.quorvane.Session(Role::Observer), site_.quorvane.Session(Role::Observer)};

    const Bytes payload(kPayload, 'u');
    for (uint16_t n = 0; n < kFlows; ++n) {
        const UniqueFd flow = OpenUdp({Site::kInside, static_cast<uint16_t>(kFirstSourcePort + n)});
        ASSERT_TRUE(SendDatagram(flow.Get(), {Site::kOutside, static_cast<uint16_t>(kFirstTargetPort + n)}, payload));
    }
    const UniqueFd download = ConnectTcp(kWeb, kToPass);
    const std::time_t opened = std::time(nullptr);
    const auto echo = [&](size_t size) {
        Bytes sent(size, 't');
        Bytes back(size);
        ASSERT_EQ(SendAll(download.Get(), sent, kToPass), IoResult::Done);
        ASSERT_EQ(ReceiveExactly(download.Get(), back, kToPass), IoResult::Done);
    };
    echo(kBeforeFirstCollection);
    std::vector<Message> heard[std::size(hearing)];
    for (size_t n = 0; n < std::size(hearing); ++n)
        for (int alert = 0; alert < kFlows + 1; ++alert) heard[n].push_back(hearing[n].NextAlertFrame());
    ASSERT_TRUE(Eventually([&] { return AgentRecords().size() == kFlows + 1; }));
    // The agent logs every alert that it sends.
    const std::vector<LogRecord> log = site_.quorvane.Commander().FetchLog();
    EXPECT_EQ(std::ranges::count(log, LogId::AlertSent, &LogRecord::id), kFlows + 1);

    // A collection asks for whole minutes. The first one, in a minute after the one in which the download began, sees
    // it open. It goes on, and ends with the agent's run: the agent starts again with every record closed.
    ASSERT_TRUE(Eventually([&] { return std::time(nullptr) / 60 != opened / 60; }, std::chrono::seconds(70)));
    const std::vector<DateTime> first = CollectAtOnce(MinutesFromNow(-2), ToDateTime(std::time(nullptr)));
    ASSERT_EQ(first.at(0), first.at(1));
    ASSERT_NE(first.at(0), DateTime{});
    echo(kAfterFirstCollection);
    ShutDownSocket(download.Get());
    ASSERT_EQ(site_.quorvane.StopAgent(), 0);
    site_.quorvane.StartAgent();
    ASSERT_TRUE(std::ranges::all_of(AgentRecords(), &HostConnection::closed));
    const std::vector<DateTime> second = CollectAtOnce(first.at(0), MinutesFromNow(2));
    ASSERT_EQ(second.at(0), second.at(1));

    // Every record of the agent has one row, with its final counts.
    const std::vector<HostConnection> records = AgentRecords();
    EXPECT_EQ(Statistics("SELECT COUNT(*) FROM hostdet"), std::ssize(records));
    EXPECT_EQ(Statistics("SELECT COUNT(*) FROM (SELECT DISTINCT AGENTNAME, SRCIP, DESTIP, PROTOCOL, DESTPORT, "
                         "EST_YEAR, EST_MON, EST_DAY, EST_HOUR, EST_MIN, EST_SEC FROM hostdet) AS keys"),
              std::ssize(records));
    for (const HostConnection& record : records) {
        const odbc::Result row = managers_[0].db.statistics.Run(
            {"SELECT BYTESSENT, BYTESRECV FROM hostdet WHERE SRCIP = ? AND DESTIP = ? AND DESTPORT = ?",
             {odbc::Integer(record.ends.address_a), odbc::Integer(record.ends.address_b),
              odbc::SmallInt(record.ends.port_b)}},
            OnError::Show);
        ASSERT_EQ(row.rows.size(), 1u) << record.ends.port_b;
        EXPECT_EQ(row.rows[0].U32(0), record.bytes.sent) << record.ends.port_b;
        EXPECT_EQ(row.rows[0].U32(1), record.bytes.received) << record.ends.port_b;
    }
    const auto download_row = std::ranges::find(records, kProtocolTcp, [](auto& r) { return r.ends.protocol; });
    ASSERT_NE(download_row, records.end());
    EXPECT_GT(download_row->bytes.sent, kBeforeFirstCollection + kAfterFirstCollection) << "the bytes after the first";
    // Each datagram is its IP and UDP headers and the payload.
    EXPECT_EQ(Statistics("SELECT SUM(BYTESSENT) FROM hostdet WHERE PROTOCOL = 17"), kFlows * (20 + 8 + kPayload));

    // The host's day as the agent counted it. That counts the frames that end a session too, which no connection
    // does.
    const std::vector<DaySummary> days = AgentHolds(StatisticsKind::DaySummaries).days;
    ASSERT_THAT(days, testing::SizeIs(1));
    EXPECT_EQ(Statistics("SELECT COUNT(*) FROM hostinfo"), 1);
    EXPECT_EQ(Statistics("SELECT TOTALSEND FROM hostinfo"), days[0].day.sent);
    EXPECT_EQ(Statistics("SELECT TOTALRECV FROM hostinfo"), days[0].day.received);
    EXPECT_LE(Statistics("SELECT SUM(BYTESSENT) FROM hostdet"), days[0].day.sent);

    // A collection with no traffic since changes nothing.
    const int64_t sent = Statistics("SELECT SUM(BYTESSENT) + SUM(BYTESRECV) FROM hostdet");
    CollectAtOnce(second.at(0), MinutesFromNow(2));
    EXPECT_EQ(Statistics("SELECT COUNT(*) FROM hostdet"), std::ssize(records));
    EXPECT_EQ(Statistics("SELECT SUM(BYTESSENT) + SUM(BYTESRECV) FROM hostdet"), sent);

    // Each Manager stores what it heard, at the same moment as the other.
    const auto store = [](const std::vector<Message>& frames, ConsoleDatabases& db) {
        const console::CAlertsTable alerts(db.logs);
        std::vector<console::RecordId> ids;
        for (const Message& frame : frames) {
            for (const auto& [alert, origin] : console::ReadRecords<AlertRecord>(frame, SystemClock()))
                ids.push_back(alerts.InsertOnce("gateway", alert, origin).id);
        }
        return ids;
    };
    auto theirs = std::async(std::launch::async, store, std::cref(heard[1]), std::ref(managers_[1].db));
    const std::vector<console::RecordId> ours = store(heard[0], managers_[0].db);
    EXPECT_EQ(ours, theirs.get());
    EXPECT_EQ(managers_[0].db.logs.Run({"SELECT COUNT(*) FROM alerts"}, OnError::Show).Number(), kFlows + 1);
    EXPECT_EQ(managers_[0].db.logs.Run({"SELECT COUNT(DISTINCT ID) FROM alerts"}, OnError::Show).Number(), kFlows + 1);
    for (const SharingManager& manager : managers_) EXPECT_THAT(manager.shown, testing::IsEmpty());
}

// Within a second, each of many source ports reaches two ports of one server, which the port rule gives the same
// ports, and as many others one port each. Both Managers collect: each record of the agent has one row, equal to it.
TEST_P(SharedDatabase, EveryRecordOfOneSecondHasARowOfItsOwn) {
    constexpr uint16_t kReused = 30;
    const Bytes payload(kPayload, 'r');
    for (uint16_t n = 0; n < kReused; ++n) {
        const UniqueFd reused = OpenUdp({Site::kInside, static_cast<uint16_t>(41000 + n)});
        for (const uint16_t port : {9000 + 2 * n, 9001 + 2 * n})
            ASSERT_TRUE(SendDatagram(reused.Get(), {Site::kOutside, port}, payload));
        const UniqueFd single = OpenUdp({Site::kInside, static_cast<uint16_t>(43000 + n)});
        ASSERT_TRUE(SendDatagram(single.Get(), {Site::kOutside, static_cast<uint16_t>(9500 + n)}, payload));
    }
    ASSERT_TRUE(Eventually([&] { return AgentRecords().size() == 2 * kReused; }));
    const std::vector<DateTime> ends = CollectAtOnce(MinutesFromNow(-2), MinutesFromNow(2));
    ASSERT_EQ(ends.at(0), ends.at(1));
    ASSERT_NE(ends.at(0), DateTime{});

    const std::vector<HostConnection> records = AgentRecords();
    EXPECT_EQ(std::ranges::count_if(records, [](auto& r) { return r.ends.port_a_shared != 0; }), kReused);
    EXPECT_EQ(Statistics("SELECT COUNT(*) FROM hostdet"), std::ssize(records));
    for (const HostConnection& record : records) {
        const odbc::Result row = managers_[0].db.statistics.Run(
            {"SELECT BYTESSENT, BYTESRECV, SRCPORT, DESTPORT FROM hostdet WHERE AGENTPORTS = ?",
             {odbc::Integer(uint32_t{record.ends.port_a} << 16U | record.ends.port_b)}},
            OnError::Show);
        ASSERT_EQ(row.rows.size(), 1u) << record.ends.port_a;
        EXPECT_EQ(row.rows[0].U32(0), record.bytes.sent) << record.ends.port_a;
        EXPECT_EQ(row.rows[0].U32(1), record.bytes.received) << record.ends.port_a;
        EXPECT_EQ(row.rows[0].U16(3), record.ends.port_a_shared != 0 ? 0 : record.ends.port_b);
    }
    console::ReportCursor report(managers_[0].db, {.kind = console::ReportKind::DetailedConnections});
    EXPECT_EQ(report.MatchedCount(), std::ssize(records));
    EXPECT_EQ(Statistics("SELECT SUM(BYTESSENT) FROM hostdet"), 3 * kReused * (20 + 8 + kPayload));
    for (const SharingManager& manager : managers_) EXPECT_THAT(manager.shown, testing::IsEmpty());
}

// A connection busy across the agent's midnight, collected while open before it and after it, and once closed.
TEST_P(SharedDatabase, AConnectionAcrossTheAgentsMidnightEndsWithItsFinalCounts) {
    ShiftAgentClock(kSecondsPerDay - std::time(nullptr) % kSecondsPerDay - 20);
    const DateTime stamps = AgentTime(-120);
    const UniqueFd flow = ConnectTcp(kWeb, kToPass);
    const auto echo = [&] { EchoOnce(flow.Get()); };
    const auto echo_until = [&](uint16_t hour, uint16_t second) {
        while (AgentTime().hour == hour && AgentTime().second < second) {
            echo();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    echo_until(23, 55);
    ASSERT_NE(CollectAtOnce(stamps, AgentTime(120)).at(0), DateTime{});
    while (AgentTime().hour == 23) echo();
    echo_until(0, 5);
    ASSERT_NE(CollectAtOnce(stamps, AgentTime(120)).at(0), DateTime{});
    echo_until(0, 8);
    ShutDownSocket(flow.Get());
    const auto tcp = [](const HostConnection& r) { return r.ends.protocol == kProtocolTcp; };
    ASSERT_TRUE(Eventually([&] { return std::ranges::count_if(AgentRecords(), tcp) == 2; }))
        << "the copy of the day that ended, and the record";
    // The end of the connection is counted too.
    std::vector<HostConnection> settled;
    ASSERT_TRUE(Eventually([&] { return std::exchange(settled, AgentRecords()) == settled; }));
    ASSERT_NE(CollectAtOnce(stamps, AgentTime(120)).at(0), DateTime{});

    HostConnection final;
    for (const HostConnection& record : AgentRecords())
        if (tcp(record) && DateTimeLessOrEqual(final.last_activity, record.last_activity)) final = record;
    EXPECT_EQ(final.last_activity.hour, 0);
    const odbc::Result row = managers_[0].db.statistics.Run(
        {"SELECT BYTESSENT, BYTESRECV, L_HOUR FROM hostdet WHERE PROTOCOL = 6"}, OnError::Show);
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0].U32(0), final.bytes.sent);
    EXPECT_EQ(row.rows[0].U32(1), final.bytes.received);
    EXPECT_EQ(row.rows[0].U16(2), 0);
}

// The agent's clock goes back an hour, as summer time ends, while a connection is busy. Collected before and after, its
// row ends with the record's final counts.
TEST_P(SharedDatabase, AConnectionAcrossTheEndOfSummerTimeEndsWithItsFinalCounts) {
    // Summer time is an hour ahead of this machine's clock, which is on UTC, and ends in a few seconds.
    const std::time_t ends = std::time(nullptr) + 25;
    const std::time_t summer = ends + 60 * 60;
    std::tm until{};
    gmtime_r(&summer, &until);
    StartAgentIn(
        fmt::format("QRV0QRS-1,0/0,{}/{:02}:{:02}:{:02}", until.tm_yday, until.tm_hour, until.tm_min, until.tm_sec),
        60 * 60);
    const DateTime stamps = AgentTime(-120);

    const UniqueFd flow = ConnectTcp(kWeb, kToPass);
    const auto echo = [&] { EchoOnce(flow.Get()); };
    const auto echo_until = [&](std::time_t when) {
        while (std::time(nullptr) < when) {
            echo();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    echo_until(ends - 8);
    ASSERT_NE(CollectAtOnce(stamps, AgentTime(120)).at(0), DateTime{});
    echo_until(ends + 5);
    ShutDownSocket(flow.Get());
    const auto tcp = [](const HostConnection& r) { return r.ends.protocol == kProtocolTcp; };
    std::vector<HostConnection> settled;
    ASSERT_TRUE(Eventually([&] { return std::exchange(settled, AgentRecords()) == settled; }));
    ASSERT_NE(CollectAtOnce(stamps, AgentTime(120)).at(0), DateTime{});

    const auto final = std::ranges::find_if(settled, tcp);
    ASSERT_NE(final, settled.end());
    EXPECT_TRUE(DateTimeLessOrEqual(final->last_activity, final->first_seen)) << "last seen by the clock of after";
    const odbc::Result row =
        managers_[0].db.statistics.Run({"SELECT BYTESSENT, BYTESRECV FROM hostdet WHERE PROTOCOL = 6"}, OnError::Show);
    ASSERT_EQ(row.rows.size(), 1u);
    EXPECT_EQ(row.rows[0].U32(0), final->bytes.sent);
    EXPECT_EQ(row.rows[0].U32(1), final->bytes.received);
}

// The agent is killed after a host's day has rolled over, before it saved its statistics again, and started again.
TEST_P(SharedDatabase, ADayRolledOverBeforeAKillIsInTheHistoryOnce) {
    const auto days = [&] {
        std::vector<uint16_t> found;
        for (const DaySummary& summary : AgentHolds(StatisticsKind::DaySummaries).days)
            found.push_back(summary.day.day.day);
        return found;
    };
    const auto visit = [&] { ASSERT_TRUE(TcpEchoes(site_.inside, kWeb, 100)); };
    ShiftAgentClock(-12 * 60 * 60);
    visit();
    ShiftAgentClock(12 * 60 * 60);  // a day later; the stop has saved the day before
    visit();
    ASSERT_TRUE(Eventually([&] { return days().size() == 2; }));
    site_.quorvane.KillAgent();
    site_.quorvane.StartAgent();
    visit();
    std::vector<uint16_t> held;
    ASSERT_TRUE(Eventually([&] { return (held = days()).size() >= 2; }));
    EXPECT_EQ(held.size(), 2u);
    EXPECT_EQ(std::set(held.begin(), held.end()).size(), held.size()) << "each day once";
}

QUORVANE_ON_BOTH_ENGINES(SharedDatabase);

}  // namespace
}  // namespace quorvane::test
