// From an agent's entries to the rows of a report, on both kinds of database.

#include <atomic>
#include <thread>

#include "console/logs/statistics/report_cursor.h"
#include "console/logs/statistics/statistics_writer.h"
#include "console/logs/statistics/table_upgrade.h"
#include "protocol/ip.h"
#include "tests/support/database/sample_connections.h"
#include "tests/support/database/test_databases.h"
#include "tests/support/eventually.h"

namespace quorvane::console {
namespace {

using testing::ElementsAre;

constexpr uint32_t kClient = Ipv4(192, 168, 1, 5);
constexpr uint32_t kServer = Ipv4(10, 0, 0, 1);
constexpr char kAgent[] = "gateway-twenty-chars";
constexpr int kSentColumn = 3;
constexpr ReportKind kDetailed = ReportKind::DetailedConnections;

// The tests tell connections apart by their sent bytes.
HostConnection Connection(uint32_t sent, uint16_t protocol, uint16_t port_a, uint16_t port_b,
                          DateTime begun = {1999, 1, 2, 7, 5, 9}, uint32_t a = kClient, uint32_t b = kServer) {
    return {.ends = {.address_a = a, .address_b = b, .protocol = protocol, .port_a = port_a, .port_b = port_b},
            .bytes = {sent, 4'000'000'000},
            .first_seen = begun,
            .last_activity = {1999, 2, 3, 18, 6, 0}};
}

class Report : public test::DatabaseTest {
protected:
    StatisticsWriter Writer(ConsoleSettings settings = {.resolve_names = false}) {
        return {db_, resolver_, kAgent, settings};
    }

    std::vector<ReportRow> Rows(const ReportCriteria& criteria) {
        ReportCursor cursor(db_, criteria);
        std::vector<ReportRow> rows;
        while (const ReportRow* row = cursor.Row(std::ssize(rows))) rows.push_back(*row);
        EXPECT_EQ(cursor.MatchedCount(), std::ssize(rows));
        return rows;
    }

    std::string Matches(ReportCriteria criteria) {
        criteria.kind = kDetailed;
        std::string found;
        for (const ReportRow& row : Rows(criteria)) found += row[kSentColumn];
        std::ranges::sort(found);
        return found;
    }

    ConsoleDatabases db_{DatabaseErrorSink()};
    NameResolver resolver_{std::bind_front(&NameTables::InsertNetName, &db_.names), [](uint32_t address) {
                               return address == kServer ? std::optional<std::string>("www") : std::nullopt;
                           }};
};

TEST_P(Report, ShowsEachEntryOnceWithItsLatestTotalsAndTheNamesFound) {
    DaySummary day{kServer, {.day = {1999, 1, 2, 7, 5, 9}, .connection_seconds = 1, .active_seconds = 90061}};
    for (const uint16_t latest : {8, 9}) {
        day.day.last_frame = {1999, 1, 2, latest, 30};
        day.day.sent = latest;
        ASSERT_TRUE(Writer({}).StoreHostSession(day));
        ASSERT_TRUE(Writer({}).StoreConnectionDetails(std::vector{Connection(latest, kProtocolTcp, 50000, 80)}));
    }
    ASSERT_TRUE(test::Eventually([&] { return db_.names.LookupNetName(kServer) && db_.names.LookupNetName(kClient); }));

    EXPECT_THAT(Rows(InitialCriteria({1999, 1, 2}, 0)),
                ElementsAre(ReportRow{"02/01/1999", "www (10.0.0.1)", "9", "0", "07:05", "09:30", "25:01:01", kAgent}));
    EXPECT_THAT(Rows(InitialCriteria({1999, 1, 2}, kClient)),
                ElementsAre(ReportRow{"192.168.1.5", "www (10.0.0.1)", "http", "9", "4000000000", "07:05  02/01/1999",
                                      "18:06  03/02/1999", kAgent}));
    EXPECT_THAT(Rows(InitialCriteria({1999, 1, 3}, 0)), ElementsAre());
    EXPECT_THAT(Rows({.by_host = true, .from_host = kClient, .through_host = kClient}), ElementsAre());
}

TEST_P(Report, KeepsOnlyTheChosenKindsJudgedByThePortThatSessionsShared) {
    std::vector entries = {Connection(1, kProtocolTcp, 1045, 53), Connection(2, kProtocolUdp, 1045, 53),
                           Connection(3, kProtocolUdp, 137, 1045), Connection(4, kProtocolIcmp, 0, 0),
                           Connection(5, kProtocolUdp, 53, 123)};
    entries.back().ends.port_b_shared = 2;
    const std::pair<bool ConsoleSettings::*, const char*> cases[] = {{&ConsoleSettings::keep_udp, "14"},
                                                                     {&ConsoleSettings::keep_dns, "1345"},
                                                                     {&ConsoleSettings::keep_nbname, "1245"},
                                                                     {&ConsoleSettings::keep_icmp, "1235"}};
    for (const auto& [switched_off, kept] : cases) {
        db_.statistics.Run({"DELETE FROM hostdet"}, OnError::Silent);
        ConsoleSettings settings{.resolve_names = false};
        settings.*switched_off = false;
        ASSERT_TRUE(Writer(settings).StoreConnectionDetails(entries));
        EXPECT_EQ(Matches({}), kept);
    }
}

TEST_P(Report, SelectsByEveryCriterion) {
    ASSERT_TRUE(Writer().StoreConnectionDetails(std::vector{
        Connection(1, kProtocolTcp, 50000, 80, {1998, 12, 31, 23, 59}),
        Connection(2, kProtocolUdp, 1045, 53, {1999, 1, 1}, Ipv4(9, 0, 0, 1), Ipv4(200, 0, 0, 1)),
        Connection(3, kProtocolUdp, 137, 1045, {1999, 1, 31}, Ipv4(9, 0, 0, 1), Ipv4(128, 0, 0, 0)),
        Connection(4, kProtocolIcmp, 0, 0, {1999, 2, 1}, Ipv4(127, 255, 255, 255), Ipv4(200, 0, 0, 1)),
    }));
    const auto dates = [](DateTime from, DateTime to) {
        return ReportCriteria{.by_date = true, .start_date = from, .end_date = to};
    };
    const auto hosts = [](uint32_t from, uint32_t to) {
        return ReportCriteria{.by_host = true, .from_host = from, .through_host = to};
    };
    const std::pair<ReportCriteria, const char*> cases[] = {
        {{}, "1234"},
        {dates({1998, 12, 31}, {1999, 1, 1}), "12"},
        {dates({1999, 1, 31}, {1999, 1, 31}), "3"},
        {hosts(kServer, Ipv4(192, 168, 1, 254)), "134"},
        {hosts(Ipv4(9, 0, 0, 0), Ipv4(9, 0, 0, 9)), "23"},
        {hosts(Ipv4(193, 0, 0, 0), Ipv4(223, 0, 0, 0)), "24"},
        {hosts(kClient, kServer), ""},
        {{.protocols = {kProtocolTcp, kProtocolIcmp}}, "14"},
        {{.services = {50000, 53}}, "12"},
        {{.protocols = {kProtocolUdp}, .services = {80, 137}}, "3"},
        {{.protocols = {kProtocolIcmp}, .show_icmp = false}, ""},
        {{.show_domain = false}, "134"},
        {{.show_nbname = false}, "124"},
    };
    for (const auto& [criteria, found] : cases) EXPECT_EQ(Matches(criteria), found);
}

// Sessions that came later shared the service's port, so the port rule now zeroes the other one: mostly the source
// port, and the destination port where the service is at the connection's source.
TEST_P(Report, AConnectionKeepsItsRowWhenAPortTurnsZero) {
    struct Case {
        uint16_t protocol, port_a, port_b;
        bool a_shared;
        int64_t source_port, destination_port;
    };
    const Case cases[] = {
        {kProtocolTcp, 59244, 80, false, 0, 80},
        {kProtocolUdp, 5060, 5062, true, 5060, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db_.statistics.Run({"DELETE FROM hostdet"}, OnError::Silent).Ok());
        HostConnection connection = Connection(237, c.protocol, c.port_a, c.port_b);
        ASSERT_TRUE(Writer().StoreConnectionDetails(std::vector{connection}));
        connection.bytes.sent = 474;
        (c.a_shared ? connection.ends.port_a_shared : connection.ends.port_b_shared) = 1;
        ASSERT_TRUE(Writer().StoreConnectionDetails(std::vector{connection}));
        ASSERT_TRUE(Writer().StoreConnectionDetails(std::vector{connection}));
        const std::vector<ReportRow> rows = Rows({.kind = kDetailed});
        ASSERT_THAT(rows, testing::SizeIs(1)) << c.port_a;
        EXPECT_EQ(rows[0][kSentColumn], "474");
        EXPECT_EQ(db_.statistics.Run({"SELECT SRCPORT FROM hostdet"}, OnError::Silent).Number(), c.source_port);
        EXPECT_EQ(db_.statistics.Run({"SELECT DESTPORT FROM hostdet"}, OnError::Silent).Number(), c.destination_port);
    }
}

// Within one second one host reaches one server from several source ports, each reused towards a second port of the
// server: the port rule gives their records the same ports. Each record keeps a row of its own, whatever pair.
TEST_P(Report, EveryRecordOfOneSecondKeepsItsOwnRow) {
    enum class Shared { None, A, B };
    struct Record {
        uint16_t protocol, port_a, port_b;
        Shared shared;
    };
    const Record records[] = {
        {kProtocolUdp, 41000, 9000, Shared::A},    {kProtocolUdp, 41001, 9002, Shared::A},
        {kProtocolUdp, 41001, 9000, Shared::B},    {kProtocolUdp, 41002, 9002, Shared::B},
        {kProtocolUdp, 41003, 9000, Shared::None}, {kProtocolTcp, 42000, 8082, Shared::A},
        {kProtocolTcp, 42001, 8082, Shared::A},
    };
    const auto store = [&](const Record& record, uint32_t sent, bool shared) {
        HostConnection connection = Connection(sent, record.protocol, record.port_a, record.port_b);
        if (shared && record.shared == Shared::A) connection.ends.port_a_shared = 1;
        if (shared && record.shared == Shared::B) connection.ends.port_b_shared = 1;
        ASSERT_TRUE(Writer().StoreConnectionDetails(std::vector{connection}));
    };
    for (size_t first = 0; first < std::size(records); ++first) {
        for (size_t second = first + 1; second < std::size(records); ++second) {
            ASSERT_TRUE(db_.statistics.Run({"DELETE FROM hostdet"}, OnError::Silent).Ok());
            // Each is collected before its port is shared, and twice after.
            for (const size_t n : {first, second}) store(records[n], 1, false);
            for (const size_t n : {first, second, first, second}) store(records[n], n == first ? 4 : 7, true);
            EXPECT_EQ(Matches({}), "47") << first << " and " << second;
        }
    }
}

// The day that ended keeps a copy of a connection open at the agent's midnight, with the counts of then; the
// connection goes on counting. Whatever comes first, the row ends with the final counts.
TEST_P(Report, AConnectionOpenAtMidnightEndsWithItsFinalCounts) {
    HostConnection at_midnight = Connection(133736, kProtocolTcp, 50000, 7);
    at_midnight.bytes.received = 131560;
    at_midnight.last_activity = {2026, 12, 29, 23, 59, 59};
    HostConnection final = at_midnight;
    final.bytes = {158796, 157860};
    final.last_activity = {2026, 12, 30, 0, 0, 23};
    final.closed = true;
    for (const bool final_first : {true, false}) {
        ASSERT_TRUE(db_.statistics.Run({"DELETE FROM hostdet"}, OnError::Silent).Ok());
        const std::vector copies = final_first ? std::vector{final, at_midnight} : std::vector{at_midnight, final};
        ASSERT_TRUE(Writer().StoreConnectionDetails(copies));
        ASSERT_TRUE(Writer().StoreConnectionDetails(std::vector{at_midnight}));
        const odbc::Result row = db_.statistics.Run({"SELECT BYTESSENT, BYTESRECV, L_DAY FROM hostdet"}, OnError::Show);
        ASSERT_THAT(row.rows, testing::SizeIs(1));
        EXPECT_EQ(row.rows[0].U32(0), 158796u) << final_first;
        EXPECT_EQ(row.rows[0].U32(1), 157860u) << final_first;
        EXPECT_EQ(row.rows[0].U32(2), 30u) << final_first;
    }
}

// The agent's clock went back an hour at the end of summer time, or was set back: the copies that come after have
// counted more but were seen earlier. They are the later ones; a copy that has counted less stays behind, also when
// the counts are beyond what a signed column holds.
TEST_P(Report, CopiesThatCountedMoreAreLaterAlsoWhenTheAgentsClockWentBack) {
    struct Copy {
        uint32_t sent, received;
        uint16_t hour, minute;
    };
    struct Case {
        std::vector<Copy> copies;
        uint32_t sent, received;
    };
    const Case cases[] = {
        {{{1000, 500, 2, 59}, {1500, 700, 2, 10}}, 1500, 700},
        {{{1000, 500, 2, 59}, {1000, 900, 2, 10}, {800, 400, 2, 40}}, 1000, 900},
        {{{2'200'000'000, 500, 3, 0}, {2'000'000'000, 400, 0, 0}}, 2'200'000'000, 500},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db_.statistics.Run({"DELETE FROM hostdet"}, OnError::Silent).Ok());
        ASSERT_TRUE(db_.statistics.Run({"DELETE FROM hostinfo"}, OnError::Silent).Ok());
        for (const Copy& copy : c.copies) {
            HostConnection connection = Connection(copy.sent, kProtocolTcp, 50000, 22, {2026, 10, 25, 1, 0, 0});
            connection.bytes.received = copy.received;
            connection.last_activity = {2026, 10, 25, copy.hour, copy.minute, 0};
            ASSERT_TRUE(Writer().StoreConnectionDetails(std::vector{connection}));
            ASSERT_TRUE(Writer().StoreHostSession({kClient,
                                                   {.day = {2026, 10, 25, 1, 0, 0},
                                                    .last_frame = connection.last_activity,
                                                    .sent = copy.sent,
                                                    .received = copy.received}}));
        }
        const odbc::Result row = db_.statistics.Run({"SELECT BYTESSENT, BYTESRECV FROM hostdet"}, OnError::Show);
        ASSERT_THAT(row.rows, testing::SizeIs(1));
        EXPECT_EQ(row.rows[0].U32(0), c.sent) << c.copies.size();
        EXPECT_EQ(row.rows[0].U32(1), c.received) << c.copies.size();
        const odbc::Result day = db_.statistics.Run({"SELECT TOTALSEND, TOTALRECV FROM hostinfo"}, OnError::Show);
        ASSERT_THAT(day.rows, testing::SizeIs(1));
        EXPECT_EQ(day.rows[0].U32(0), c.sent) << c.copies.size();
        EXPECT_EQ(day.rows[0].U32(1), c.received) << c.copies.size();
    }
}

TEST_P(Report, ATableFromBeforeItsKeyWasUniqueIsStillBroughtUpToDate) {
    ASSERT_TRUE(db_.statistics.Run({"DROP INDEX hostdet_ix"}, OnError::Silent).Ok());
    ASSERT_TRUE(db_.statistics
                    .Run({"CREATE INDEX hostdet_ix ON hostdet (AGENTNAME, SRCIP, DESTIP, PROTOCOL, SRCPORT, DESTPORT, "
                          "EST_YEAR, EST_MON, EST_DAY, EST_HOUR)"},
                         OnError::Silent)
                    .Ok());
    for (const uint32_t sent : {5, 6}) {
        HostConnection connection = Connection(sent, kProtocolTcp, 59244, 80);
        connection.ends.port_b_shared = sent - 5;
        ASSERT_TRUE(Writer().StoreConnectionDetails(std::vector{connection}));
    }
    EXPECT_EQ(Matches({}), "6");
}

class OlderTables : public Report {
protected:
    // The tables as the release before made them: no unique key, and no column for the record's own ports.
    void SetUp() override {
        for (const char* step : {
                 "DROP TABLE hostdet",
                 "DROP TABLE hostinfo",
                 "CREATE TABLE hostinfo (AGENTNAME VARCHAR(20), HOSTIP INTEGER, YEAR SMALLINT, MONTH SMALLINT, "
                 "DAY SMALLINT, BEGHOUR SMALLINT, BEGMIN SMALLINT, BEGSEC SMALLINT, ENDHOUR SMALLINT, ENDMIN SMALLINT, "
                 "ENDSEC SMALLINT, TOTALSEND INTEGER, TOTALRECV INTEGER, SESSIONSTIME INTEGER, INTERTIME INTEGER)",
                 "CREATE TABLE hostdet (AGENTNAME VARCHAR(20), SRCIP INTEGER, DESTIP INTEGER, PROTOCOL SMALLINT, "
                 "SRCPORT SMALLINT, DESTPORT SMALLINT, BYTESSENT INTEGER, BYTESRECV INTEGER, EST_YEAR SMALLINT, "
                 "EST_MON SMALLINT, EST_DAY SMALLINT, EST_HOUR SMALLINT, EST_MIN SMALLINT, EST_SEC SMALLINT, "
                 "L_YAER SMALLINT, L_MON SMALLINT, L_DAY SMALLINT, L_HOUR SMALLINT, L_MIN SMALLINT, L_SEC SMALLINT)",
                 "CREATE INDEX hostdet_ix ON hostdet (AGENTNAME, SRCIP, DESTIP, PROTOCOL, SRCPORT, DESTPORT, "
                 "EST_YEAR, EST_MON, EST_DAY, EST_HOUR)",
                 // One connection stored by two Managers at each of three collections, in any order; another
                 // connection of the same second; one stored once.
                 "INSERT INTO hostdet VALUES ('gateway-twenty-chars', 1, 2, 6, -7000, 80, 100, 10, 2026, 12, 29, 9, 0, "
                 "5, 2026, 12, 29, 9, "
                 "1, 0)",
                 "INSERT INTO hostdet VALUES ('gateway-twenty-chars', 1, 2, 6, -7000, 80, 300, 30, 2026, 12, 29, 9, 0, "
                 "5, 2026, 12, 29, 9, "
                 "3, 0)",
                 "INSERT INTO hostdet VALUES ('gateway-twenty-chars', 1, 2, 6, -7000, 80, 100, 10, 2026, 12, 29, 9, 0, "
                 "5, 2026, 12, 29, 9, "
                 "1, 0)",
                 "INSERT INTO hostdet VALUES ('gateway-twenty-chars', 1, 2, 6, -7000, 80, 200, 20, 2026, 12, 29, 9, 0, "
                 "5, 2026, 12, 29, 9, "
                 "2, 0)",
                 "INSERT INTO hostdet VALUES ('gateway-twenty-chars', 1, 2, 6, -7000, 80, 300, 30, 2026, 12, 29, 9, 0, "
                 "5, 2026, 12, 29, 9, "
                 "3, 0)",
                 "INSERT INTO hostdet VALUES ('gateway-twenty-chars', 1, 2, 6, 7001, 80, 5, 5, 2026, 12, 29, 9, 0, 5, "
                 "2026, 12, 29, 9, 0, "
                 "9)",
                 "INSERT INTO hostdet VALUES ('gateway-twenty-chars', 1, 2, 17, 53, 53, 7, 7, 2026, 12, 28, 1, 0, 0, "
                 "2026, 12, 28, 1, 0, "
                 "0)",
                 "INSERT INTO hostinfo VALUES ('gateway-twenty-chars', 1, 2026, 12, 29, 9, 0, 5, 9, 1, 0, 100, 10, 60, "
                 "60)",
                 "INSERT INTO hostinfo VALUES ('gateway-twenty-chars', 1, 2026, 12, 29, 9, 0, 5, 9, 3, 0, 300, 30, "
                 "180, 180)",
                 "INSERT INTO hostinfo VALUES ('gateway-twenty-chars', 1, 2026, 12, 29, 9, 0, 5, 9, 3, 0, 300, 30, "
                 "180, 180)",
                 "INSERT INTO hostinfo VALUES ('gateway-twenty-chars', 1, 2026, 12, 28, 1, 0, 0, 1, 0, 0, 7, 7, 0, 0)",
             }) {
            ASSERT_TRUE(db_.statistics.Run({step}, OnError::Silent).Ok()) << step;
        }
    }

    std::optional<std::string> Upgrade() { return UpgradeOn(db_); }
    static std::optional<std::string> UpgradeOn(ConsoleDatabases& db) {
        std::optional<std::string> problem;
        db.statistics.RunTogether(
            [&](odbc::Connection& connection) {
                problem = UpgradeStatisticsTables(connection);
                return odbc::Result{};
            },
            OnError::Silent);
        return problem;
    }

    std::string Listed(const std::string& sql) {
        std::string listed;
        for (const odbc::Row& row : db_.statistics.Run({sql}, OnError::Show).rows) listed += row.Text(0) + " ";
        return listed;
    }
};

TEST_P(OlderTables, AreBroughtUpToDateWithOneRowForEachEntryAndItsLatestCounts) {
    ASSERT_EQ(Upgrade(), std::nullopt);
    EXPECT_EQ(Listed("SELECT BYTESSENT FROM hostdet ORDER BY BYTESSENT"), "5 7 300 ");
    EXPECT_EQ(Listed("SELECT TOTALSEND FROM hostinfo ORDER BY TOTALSEND"), "7 300 ");
    EXPECT_EQ(Listed("SELECT L_MIN FROM hostdet WHERE BYTESSENT = 300"), "3 ");
    EXPECT_EQ(Listed("SELECT INTERTIME FROM hostinfo WHERE TOTALSEND = 300"), "180 ");
    EXPECT_EQ(Upgrade(), std::nullopt) << "and then left alone";

    // The collection goes on in the same rows, from two Managers as from one.
    HostConnection later = Connection(400, kProtocolTcp, 58536, 80, {2026, 12, 29, 9, 0, 5}, 1, 2);
    later.last_activity = {2026, 12, 29, 9, 4, 0};
    const std::vector<DaySummary> day = {
        {1, {.day = {2026, 12, 29, 9, 0, 5}, .last_frame = {2026, 12, 29, 9, 4, 0}, .sent = 400}}};
    for (int manager = 0; manager < 2; ++manager) {
        ASSERT_TRUE(Writer().StoreConnectionDetails(std::vector{later}));
        ASSERT_TRUE(Writer().StoreHostSession(day[0]));
    }
    EXPECT_EQ(Listed("SELECT BYTESSENT FROM hostdet ORDER BY BYTESSENT"), "5 7 400 ");
    EXPECT_EQ(Listed("SELECT TOTALSEND FROM hostinfo ORDER BY TOTALSEND"), "7 400 ");
}

// Two Managers start at the same moment: one brings the tables up to date, and neither says that they could not be.
TEST_P(OlderTables, TwoManagersThatStartAtOnceLeaveThemUpToDateAndSayNothing) {
    for (int round = 0; round < 3; ++round) {
        if (round > 0) SetUp();
        ConsoleDatabases other{DatabaseErrorSink()};
        std::optional<std::string> theirs;
        std::thread their_start([&] { theirs = UpgradeOn(other); });
        const std::optional<std::string> ours = Upgrade();
        their_start.join();
        EXPECT_EQ(ours, std::nullopt) << round;
        EXPECT_EQ(theirs, std::nullopt) << round;
        EXPECT_EQ(Listed("SELECT BYTESSENT FROM hostdet ORDER BY BYTESSENT"), "5 7 300 ") << round;
    }
}

// The first release stored a connection again under its new ports once the port rule had zeroed one, so that its
// record has a row with its own ports and one with the zeroed port. The two become one, in which the collection goes
// on. Where the row with the zeroed port could be that of either of two records, or its first row could be the first
// of either of two such rows, they stay apart.
TEST_P(OlderTables, RowsThatThePortRuleSplitBecomeOne) {
    const auto row = [](uint16_t protocol, int source_port, int destination_port, uint32_t sent, int second,
                        int minute) {
        return fmt::format(
            "INSERT INTO hostdet VALUES ('gateway-twenty-chars', 3, 4, {}, {}, {}, {}, 0, 2026, 12, 29, "
            "10, 0, {}, 2026, 12, 29, 10, {}, 0)",
            protocol, source_port, destination_port, sent, second, minute);
    };
    for (const std::string& step : {
             row(kProtocolTcp, -7000, 80, 100, 1, 1),
             row(kProtocolTcp, 0, 80, 300, 1, 3),
             row(kProtocolUdp, 5060, 5062, 20, 1, 1),
             row(kProtocolUdp, 5060, 0, 60, 1, 2),
             // Two records of one second that a port reused towards the server made one row.
             row(kProtocolTcp, 1031, 80, 1, 2, 1),
             row(kProtocolTcp, 1032, 80, 2, 2, 1),
             row(kProtocolTcp, 0, 80, 4, 2, 3),
             // The record reused its source port towards two ports, another reached the first of them from elsewhere.
             row(kProtocolUdp, 1040, 9000, 8, 3, 1),
             row(kProtocolUdp, 1040, 0, 16, 3, 2),
             row(kProtocolUdp, 0, 9000, 32, 3, 2),
         }) {
        ASSERT_TRUE(db_.statistics.Run({step}, OnError::Silent).Ok()) << step;
    }
    ASSERT_EQ(Upgrade(), std::nullopt);
    EXPECT_EQ(Listed("SELECT BYTESSENT FROM hostdet WHERE SRCIP = 3 ORDER BY BYTESSENT"), "1 2 4 8 16 32 60 300 ");

    HostConnection later = Connection(400, kProtocolTcp, 58536, 80, {2026, 12, 29, 10, 0, 1}, 3, 4);
    later.ends.port_b_shared = 1;
    later.last_activity = {2026, 12, 29, 10, 4, 0};
    ASSERT_TRUE(Writer().StoreConnectionDetails(std::vector{later}));
    EXPECT_EQ(Listed("SELECT BYTESSENT FROM hostdet WHERE SRCIP = 3 ORDER BY BYTESSENT"), "1 2 4 8 16 32 60 400 ");
}

// A column that this release does not know is refused before any change; two rows of one entry that cannot be ordered
// stop the last step, and the steps before are undone.
TEST_P(OlderTables, ThatCannotBeBroughtUpToDateAreReportedAndLeftAsTheyWere) {
    struct Case {
        const char* change;
        const char* reason;
    };
    const Case cases[] = {
        {"ALTER TABLE hostdet ADD COLUMN NOTES VARCHAR(10)", "columns that the Manager does not know"},
        {"INSERT INTO hostdet (AGENTNAME, SRCIP, DESTIP, PROTOCOL, SRCPORT, DESTPORT, EST_YEAR, EST_MON, EST_DAY, "
         "EST_HOUR, EST_MIN, EST_SEC) VALUES ('gateway-twenty-chars', 1, 2, 6, -7000, 80, 2026, 12, 29, 9, 0, 5)",
         ""},
    };
    for (const Case& c : cases) {
        SetUp();
        ASSERT_TRUE(db_.statistics.Run({c.change}, OnError::Silent).Ok());
        const int64_t rows = db_.statistics.Run({"SELECT COUNT(*) FROM hostdet"}, OnError::Silent).Number();
        const std::optional<std::string> problem = Upgrade();
        ASSERT_TRUE(problem.has_value()) << c.change;
        EXPECT_THAT(*problem, testing::HasSubstr("hostdet could not be brought up to date"));
        EXPECT_THAT(*problem, testing::HasSubstr(c.reason));
        EXPECT_EQ(db_.statistics.Run({"SELECT COUNT(*) FROM hostdet"}, OnError::Silent).Number(), rows);
        EXPECT_FALSE(db_.statistics.Run({"SELECT AGENTPORTS FROM hostdet"}, OnError::Silent).Ok());
        EXPECT_EQ(db_.statistics.Run({"SELECT COUNT(*) FROM hostinfo"}, OnError::Silent).Number(), 2)
            << "the other table is up to date";
    }
}

QUORVANE_ON_BOTH_ENGINES(OlderTables);

// Two Managers that collect from one agent into one database, at the same moment.
TEST_P(Report, ManagersThatShareADatabaseStoreEachEntryOnce) {
    constexpr uint32_t kFlows = 400;
    std::vector<HostConnection> flows;
    for (uint32_t n = 0; n < kFlows; ++n) flows.push_back(Connection(58, kProtocolUdp, 40000 + n, 7000 + n));
    std::vector<DaySummary> days;
    for (uint32_t n = 0; n < kFlows; ++n) days.push_back({kClient + n, {.day = {1999, 1, 2, 7}, .sent = 58}});
    ConsoleDatabases other{DatabaseErrorSink()};
    std::atomic<int> ready = 0;
    const auto collect = [&](ConsoleDatabases& databases) {
        const StatisticsWriter writer(databases, resolver_, kAgent, {.resolve_names = false});
        ++ready;
        while (ready < 2) std::this_thread::yield();
        for (size_t n = 0; n < flows.size(); ++n) {
            EXPECT_TRUE(writer.StoreHostSession(days[n]));
            EXPECT_TRUE(writer.StoreConnectionDetails(std::span(flows).subspan(n, 1)));
        }
    };
    std::thread first(collect, std::ref(db_));
    collect(other);
    first.join();
    EXPECT_EQ(db_.statistics.Run({"SELECT COUNT(*) FROM hostdet"}, OnError::Silent).Number(), kFlows);
    EXPECT_EQ(db_.statistics.Run({"SELECT SUM(BYTESSENT) FROM hostdet"}, OnError::Silent).Number(), kFlows * 58);
    EXPECT_EQ(db_.statistics.Run({"SELECT COUNT(*) FROM hostinfo"}, OnError::Silent).Number(), kFlows);
    EXPECT_EQ(db_.statistics.Run({"SELECT SUM(TOTALSEND) FROM hostinfo"}, OnError::Silent).Number(), kFlows * 58);
}

TEST_P(Report, FindsAnyRowFromWhereverItWasBefore) {
    test::StoreWebConnections(db_.statistics, 2100);
    ReportCursor cursor(db_,
                        {.kind = kDetailed, .by_host = true, .from_host = kClient + 100, .through_host = UINT32_MAX});
    ASSERT_EQ(cursor.MatchedCount(), 2000);
    for (const int place : {1999, 1919, 1500, 0, 63, 64, 700, 1400, 1100, 1000, 300, 1999, 1984, 1983}) {
        ASSERT_NE(cursor.Row(place), nullptr) << place;
        EXPECT_EQ(cursor.Row(place)->at(kSentColumn), std::to_string(place + 100));
    }
    EXPECT_EQ(cursor.Row(2000), nullptr);
}

QUORVANE_ON_BOTH_ENGINES(Report);

TEST(ServiceText, NamesTheLowerPortThatIsNotZero) {
    EXPECT_EQ(FormatServiceText(0, 137, kProtocolUdp), "netbios-ns");
    EXPECT_EQ(FormatServiceText(50000, 40001, kProtocolTcp), "TCP:40001");
    EXPECT_EQ(FormatServiceText(80, 80, kProtocolIcmp), "ICMP");
}

}  // namespace
}  // namespace quorvane::console
