#include <future>

#include "console/logs/database/console_databases.h"
#include "console/logs/database/record_table.h"
#include "platform/odbc/data_source.h"
#include "tests/support/database/test_databases.h"

namespace quorvane::console {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr uint32_t kHost = 0xC0A80105;  // 192.168.1.5: negative in a signed column

// The console's connections, and the errors that it would show.
struct Console {
    std::vector<odbc::Error> shown;
    ConsoleDatabases db{[this](const odbc::Error& error) { shown.push_back(error); }};

    int64_t Ask(const std::string& sql) { return db.logs.Run({sql}, OnError::Show).Number(); }
};

class LogDatabase : public test::DatabaseTest, protected Console {};
QUORVANE_ON_BOTH_ENGINES(LogDatabase);

TEST_P(LogDatabase, KeepsNamesOfAddressesPortsAndHosts) {
    EXPECT_EQ(db.logs.IsSqlite(), GetParam() == test::Engine::Sqlite);
    EXPECT_EQ(odbc::DataSourceFile(kStatisticsDatabaseSchema.data_source).has_value(), db.logs.IsSqlite());

    EXPECT_FALSE(db.names.UpdateNetName(kHost, "nobody"));
    db.names.InsertNetName(kHost, "o'hara");
    db.names.InsertNetName(kHost, "second");
    EXPECT_EQ(db.names.LookupNetName(kHost), "o hara");
    EXPECT_EQ(db.names.LookupNetName(kHost + 1), std::nullopt);
    EXPECT_EQ(Ask("SELECT NETADDR FROM netnames"), 0x0501A8C0);
    EXPECT_TRUE(db.names.UpdateNetName(kHost, std::string(60, '\xE9')));
    EXPECT_EQ(db.names.LookupNetName(kHost), std::string(50, '\xE9'));

    db.names.InsertServiceName(137, "netbios-ns");
    db.names.InsertServiceName(137, "second");
    EXPECT_EQ(db.names.LookupServiceName(137), "netbios-ns");
    EXPECT_EQ(Ask("SELECT PORT FROM srvname"), static_cast<int16_t>(0x8900));

    const HostNames names{"desk'); DROP TABLE hosts; --", "J\xFCrgen"};
    EXPECT_TRUE(db.names.InsertHost(kHost, 40000));
    EXPECT_FALSE(db.names.InsertHost(kHost, 40000));
    EXPECT_TRUE(db.names.InsertHost(kHost, 7));
    db.names.UpdateHostNames(kHost, 40000, names);
    db.names.UpdateHostNames(kHost + 1, 40000, names);
    EXPECT_EQ(db.names.LookupHostNames(kHost, 40000), names);
    EXPECT_EQ(db.names.LookupHostNames(kHost, 7), HostNames{});
    EXPECT_THAT(db.names.SelectHosts(40000), ElementsAre(kHost));
    db.names.DeleteHostRow(kHost, 40000);
    db.names.DeleteHostRow(kHost, 40000);
    EXPECT_EQ(db.names.LookupHostNames(kHost, 40000), std::nullopt);
    EXPECT_THAT(db.names.SelectHosts(7), SizeIs(1));
    EXPECT_THAT(shown, IsEmpty());
}

TEST_P(LogDatabase, StoresEveryFieldOfARecordInItsColumn) {
    const CAlertsTable alerts(db.logs);
    EXPECT_EQ(alerts.GetMaxId(), 0);
    EXPECT_FALSE(alerts.ReadTimeRange());
    const AlertRecord alert{kHost,       2,           6,          0x8A, AlertId::Spoofing, 50000, 23,
                            "ninechars", "it's-nine", 0xFFFFFFFF, 1000};
    EXPECT_EQ(alerts.Insert("gateway-twenty-chars-and-more", alert), 1);
    AlertRecord read_back = alert;
    read_back.filter_name = "ninechar";  // the names are read as into their record's nine bytes
    read_back.property_name = "it's-nin";
    EXPECT_EQ(alerts.Select(1), (Stored<AlertRecord>{1, "gateway-twenty-chars", read_back}));
    EXPECT_EQ(Ask("SELECT ID FROM alerts WHERE INTRADDR = -1062731515 AND TARGADDR = 2 AND PROTOCOL = 6 AND "
                  "ACTION = 138 AND ALERTID = 14 AND INTRPORT = -15536 AND TARGPORT = 23 AND FLTRNAME = 'ninechars' "
                  "AND PROPNAME = 'it''s-nine' "
                  "AND FLTRADDR = -1 AND TIMEID = 1000"),
              1);

    const CLogsTable logs(db.logs);
    const LogRecord log{0, 1, LogId::AgentStopped, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, "name", 60000};
    LogRecord nine_letters = log;
    nine_letters.name = "ninechars";
    EXPECT_EQ(logs.Insert("gate", nine_letters), 1);
    EXPECT_EQ(logs.Select(1).value().record.name, "ninechar");
    logs.Delete(1);
    for (const RecordId id : {1, 2, 3}) EXPECT_EQ(logs.Insert("gate", log), id);
    EXPECT_EQ(Ask("SELECT COUNT(*) FROM logs WHERE TIMEID = 1 AND LOGID = 2 AND SCRADDR = 3 AND SCRIPRN = 4 AND "
                  "SCRPORT = 5 AND SCRPRTRN = 6 AND DESTADDR = 7 AND DESTIPRN = 8 AND DESTPORT = 9 AND DESTPRTRN = 10 "
                  "AND PROTOCOL = 11 AND ACTION = 12 AND MISC = 13 AND MANIPADDR = 14 AND NAMES = 'name'"),
              3);
    logs.Delete(2);
    EXPECT_EQ(logs.Select(2), std::nullopt);
    EXPECT_EQ(logs.Count(), 2);
    EXPECT_EQ(logs.Insert("gate", log), 4);
    EXPECT_THAT(logs.SelectPage({}, {Page::Side::Before, 5, 1, 2}),
                ElementsAre(Stored<LogRecord>{1, "gate", log}, Stored<LogRecord>{3, "gate", log}));
    EXPECT_THAT(shown, IsEmpty());

    Ask("DROP TABLE logs");
    EXPECT_EQ(logs.Insert("gate", log), kNotStored);
    EXPECT_EQ(logs.GetMaxId(), -1);
    EXPECT_THAT(shown, SizeIs(1));
}

// Two Managers that receive the same alerts from one agent, and store them at the same moment.
TEST_P(LogDatabase, ConsolesThatShareADatabaseStoreEachRecordOnce) {
    constexpr uint32_t kAlerts = 300;
    Console other;
    const CAlertsTable here(db.logs);
    const CAlertsTable there(other.db.logs);
    const auto receive = [](const CAlertsTable& alerts) {
        std::vector<Insertion> insertions;
        for (uint32_t n = 1; n <= kAlerts; ++n)
            insertions.push_back(alerts.InsertOnce("gate", {.time = 1000 + n / 10}, {n, 5000 + n / 10}));
        return insertions;
    };
    auto theirs = std::async(std::launch::async, receive, std::cref(there));
    const std::vector<Insertion> ours = receive(here);
    const std::vector<Insertion> others = theirs.get();
    EXPECT_EQ(Ask("SELECT COUNT(*) FROM alerts"), kAlerts);
    for (uint32_t n = 0; n < kAlerts; ++n) {
        EXPECT_NE(ours[n].id, kNotStored);
        EXPECT_EQ(ours[n].id, others[n].id);
        EXPECT_NE(ours[n].earlier, others[n].earlier);
    }

    // The agent numbers its alerts anew when it starts; another agent has numbers of its own.
    EXPECT_EQ(here.InsertOnce("gate", {}, {1, 6000}).id, kAlerts + 1);
    EXPECT_EQ(here.InsertOnce("branch", {}, {1, 5000}).id, kAlerts + 2);
    const CLogsTable logs(db.logs);
    const CLogsTable their_logs(other.db.logs);
    EXPECT_EQ(logs.InsertOnce("gate", {}, {7, 5000}).id, 1);
    EXPECT_EQ(their_logs.InsertOnce("gate", {}, {7, 5000}), (Insertion{1, true}));
    EXPECT_THAT(shown, IsEmpty());
    EXPECT_THAT(other.shown, IsEmpty());

    // A table that was made before records had an origin.
    Ask("DROP TABLE alerts");
    Ask("CREATE TABLE alerts (ID INTEGER, AGENTID VARCHAR(20), ALERTID SMALLINT, ACTION SMALLINT, INTRADDR INTEGER, "
        "TARGADDR INTEGER, INTRPORT SMALLINT, TARGPORT SMALLINT, PROTOCOL SMALLINT, TIMEID INTEGER, FLTRADDR INTEGER, "
        "FLTRNAME VARCHAR(10), PROPNAME VARCHAR(10))");
    EXPECT_EQ(here.InsertOnce("gate", {}, {1, 5000}).id, 1);
    EXPECT_EQ(here.Insert("gate", {}), 2);
    EXPECT_THAT(shown, IsEmpty());
}

TEST(CODBCConnectionOnPostgres, ShowsOneErrorWhileTheServerIsGoneAndFindsItAgain) {
    test::TestDatabases databases(test::Engine::Postgres);
    Console console;
    const CAlertsTable alerts(console.db.logs);
    for (const int outage : {1, 2}) {
        databases.Server().Stop();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(alerts.Insert("gate", {}), kNotStored);
        EXPECT_THAT(console.shown, SizeIs(outage));
        databases.Server().Start();
        EXPECT_EQ(alerts.Insert("gate", {}), outage);
    }
}

TEST(CODBCConnection, AMissingFileIsReportedOnceAndNotReplacedByAnEmptyOne) {
    const test::TestDatabases databases;
    std::filesystem::remove(databases.Folder() / "traps.mdb");
    Console console;
    EXPECT_FALSE(console.db.logs.IsConnected());
    EXPECT_TRUE(console.db.statistics.IsConnected());
    console.db.logs.Suspend();  // takes no lock, or the next line would hang
    EXPECT_FALSE(console.db.names.InsertHost(kHost, 1));
    EXPECT_THAT(console.shown, SizeIs(1));
    EXPECT_FALSE(std::filesystem::exists(databases.Folder() / "traps.mdb"));
}

TEST(CODBCConnection, NoticesThatItsFileIsGoneAndThatItIsBack) {
    const test::TestDatabases databases;
    Console console;
    const CAlertsTable alerts(console.db.logs);
    EXPECT_EQ(alerts.Insert("gate", {}), 1);
    std::filesystem::rename(databases.Folder() / "traps.mdb", databases.Folder() / "elsewhere");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(alerts.Insert("gate", {}), kNotStored);
    EXPECT_THAT(console.shown, SizeIs(1));
    std::filesystem::rename(databases.Folder() / "elsewhere", databases.Folder() / "traps.mdb");
    EXPECT_EQ(alerts.Insert("gate", {}), 2);
}

TEST(CODBCConnection, SuspendingFreesTheFileAndHoldsUpBothDatabases) {
    const test::TestDatabases databases;
    Console console;
    const std::filesystem::path file = odbc::DataSourceFile(kStatisticsDatabaseSchema.data_source).value();
    const auto rows = [](odbc::Connection& on) { return on.Execute({"SELECT COUNT(*) FROM hostinfo"}); };
    ASSERT_TRUE(console.db.statistics.Run({"INSERT INTO hostinfo (HOSTIP) VALUES (1)"}, OnError::Show).Ok());

    console.db.statistics.Suspend();
    auto insert = std::async(std::launch::async, [&] { return console.db.names.InsertHost(kHost, 1); });
    std::filesystem::rename(file, databases.Folder() / "backup");
    odbc::Connection other;
    EXPECT_FALSE(other.OpenFile(file));
    EXPECT_FALSE(CreateTables(other, kStatisticsDatabaseSchema));
    EXPECT_FALSE(other.OpenFile(databases.Folder() / "backup"));
    EXPECT_EQ(rows(other).Number(), 1);
    EXPECT_EQ(insert.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    console.db.statistics.Resume();

    EXPECT_TRUE(insert.get());
    EXPECT_EQ(console.db.statistics.RunTogether(rows, OnError::Show).Number(), 0);
    EXPECT_THAT(console.shown, IsEmpty());
}

}  // namespace
}  // namespace quorvane::console
