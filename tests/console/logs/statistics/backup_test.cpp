#include <QTemporaryDir>

#include "console/logs/database/console_databases.h"
#include "console/logs/statistics/backup_record.h"
#include "console/logs/statistics/statistics_backup.h"
#include "console/logs/statistics/statistics_writer.h"
#include "console/shell/agent_keys.h"
#include "tests/support/database/sample_connections.h"
#include "tests/support/database/test_databases.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/objects/stored_objects.h"

namespace quorvane::console {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr char kFailure[] = "Can't to make backup statistics.Same files not fund";
constexpr int kRows = 3;

class Backup : public test::GuiTest {
protected:
    Backup() {
        store_.OpenObjectStore();
        test::StoreWebConnections(db_.statistics, kRows);
    }

    static std::time_t NoonOfThirdOfMay() {
        std::tm day{.tm_hour = 12, .tm_mday = 3, .tm_mon = 4, .tm_year = 97};
        return std::mktime(&day);
    }

    void Wait() {
        ASSERT_TRUE(test::WaitFor([&] { return !backup_.IsRunning(); }));
    }
    std::optional<std::string> BackupTime() const { return store_.GetSetting("Setup_windows", "BackupTime"); }

    static int64_t Rows(const odbc::Result& count) { return count.Ok() ? count.Number() : -1; }
    int64_t LiveRows() { return Rows(db_.statistics.Run({"SELECT COUNT(*) FROM hostdet"}, OnError::Silent)); }
    static int64_t RowsIn(const fs::path& file) {
        odbc::Connection connection;
        EXPECT_FALSE(connection.OpenFile(file));
        return Rows(connection.Execute({"SELECT COUNT(*) FROM hostdet"}));
    }

    void ExpectRefused(const fs::path& target, const std::string& message) {
        backup_.Start(target);
        EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr(message)));
        EXPECT_EQ(BackupTime(), std::nullopt);
    }

    test::TestDatabases databases_;
    const fs::path folder_ = test::TestDatabases::Folder();
    ConsoleDatabases db_{DatabaseErrorSink()};
    ObjectStore store_;
    test::ManualClock clock_{NoonOfThirdOfMay()};
    StatisticsBackup backup_{db_.statistics, store_, clock_};
};

TEST_F(Backup, RunsByItselfOnceTheDaysHavePassed) {
    using std::chrono::days;
    // The count starts with the first check, which makes no backup.
    backup_.RunIfDue();
    EXPECT_EQ(BackupTime(), std::nullopt);
    EXPECT_EQ(LastBackupText(store_), "none yet");
    clock_.Advance(days(19));
    backup_.RunIfDue();
    EXPECT_EQ(LiveRows(), kRows);

    clock_.Advance(days(1));
    backup_.RunIfDue();
    Wait();
    EXPECT_EQ(LiveRows(), 0);
    EXPECT_EQ(RowsIn(folder_ / "97523.db"), kRows);
    EXPECT_EQ(BackupTime(), "1997.5.23");
    EXPECT_EQ(LastBackupText(store_), "1997 May 23");

    // It replaces no file, and says so once.
    clock_.Advance(days(20));
    fs::copy(folder_ / "97523.db", folder_ / "97612.db");
    backup_.RunIfDue();
    backup_.RunIfDue();
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("97612.db already exists")));
}

TEST_F(Backup, ChangesNothingWhenItCannotSwapTheFiles) {
    const fs::path target = folder_ / "old.db";
    {
        odbc::Connection other_program;
        ASSERT_FALSE(other_program.Open(kStatisticsDatabaseSchema.data_source));
        other_program.Execute({"SELECT COUNT(*) FROM hostdet"});
        ExpectRefused(target, "Another program has the statistics database open");
    }
    ExpectRefused(folder_ / "statist.mdb", kFailure);

    // A folder in the way of the empty database's copy.
    fs::create_directories(folder_ / "statist.mdb.part" / "taken");
    ExpectRefused(target, kFailure);
    EXPECT_EQ(LiveRows(), kRows);
    EXPECT_FALSE(fs::exists(folder_ / "statist.db0"));
}

TEST_F(Backup, AFailedMoveIsReportedAndItsRowsAreNeverOverwritten) {
    backup_.Start(folder_ / "no such folder" / "old.db");
    Wait();
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("The statistics are kept in")));
    EXPECT_EQ(BackupTime(), std::nullopt) << "no backup was made";
    ExpectRefused(folder_ / "old.db", "statist.db0 holds the statistics");
    EXPECT_EQ(RowsIn(folder_ / "statist.db0"), kRows);
    EXPECT_EQ(LiveRows(), 0);
}

TEST_F(Backup, ReachesAnotherFileSystem) {
    const QTemporaryDir memory("/dev/shm/quorvane-XXXXXX");
    const fs::path target = memory.filePath("old.db").toStdString();
    backup_.Start(target);
    Wait();
    EXPECT_EQ(RowsIn(target), kRows);
    EXPECT_FALSE(fs::exists(folder_ / "statist.db0"));
}

// An agent sends again what it still holds: a connection that ended before the backup, if it was last seen in the
// minute where the collection stopped; one that is still open; the day so far. Each time only what came after the
// backup is stored, also after two backups.
TEST_F(Backup, WhatABackupTookIsNotCollectedAgain) {
    NameResolver resolver([](uint32_t, const std::string&) {});
    const StatisticsWriter writer(db_, resolver, "gateway", {.resolve_names = false});
    const auto connection = [](uint16_t port, uint32_t sent, uint16_t minute) {
        return HostConnection{.ends = {.address_a = 1, .address_b = 2, .protocol = 6, .port_a = port, .port_b = 80},
                              .bytes = {sent, sent / 2},
                              .first_seen = {1997, 5, 3, 11, 0, 0},
                              .last_activity = {1997, 5, 3, 11, minute, 0}};
    };
    const auto day = [](uint32_t sent, uint16_t minute) {
        return DaySummary{1, {.day = {1997, 5, 3, 11}, .last_frame = {1997, 5, 3, 11, minute}, .sent = sent}};
    };
    const auto collect = [&](uint32_t open_sent, uint16_t minute) {
        ASSERT_TRUE(
            writer.StoreConnectionDetails(std::vector{connection(1030, 100, 1), connection(1031, open_sent, minute)}));
        ASSERT_TRUE(writer.StoreHostSession(day(open_sent + 100, minute)));
    };
    const auto stored = [&](const std::string& sql) {
        std::string found;
        for (const odbc::Row& row : db_.statistics.Run({sql}, OnError::Show).rows) found += row.Text(0) + " ";
        return found;
    };
    const auto back_up = [&](const char* name) {
        backup_.Start(folder_ / name);
        Wait();
        ASSERT_EQ(LiveRows(), 0);
    };

    collect(1000, 2);
    back_up("first.db");
    collect(1000, 2);
    EXPECT_EQ(stored("SELECT BYTESSENT FROM hostdet"), "");
    EXPECT_EQ(stored("SELECT TOTALSEND FROM hostinfo"), "");
    collect(1600, 3);
    EXPECT_EQ(stored("SELECT BYTESSENT FROM hostdet"), "600 ");
    EXPECT_EQ(stored("SELECT BYTESRECV FROM hostdet"), "300 ");
    EXPECT_EQ(stored("SELECT TOTALSEND FROM hostinfo"), "600 ");

    back_up("second.db");
    collect(1600, 3);
    collect(2000, 4);
    EXPECT_EQ(stored("SELECT BYTESSENT FROM hostdet"), "400 ");
    EXPECT_EQ(stored("SELECT TOTALSEND FROM hostinfo"), "400 ");
    EXPECT_THAT(messages_.Take(), testing::IsEmpty());
}

// A Manager that was not running for weeks catches up one period at a time, and a backup falls due meanwhile. The
// collection after it asks again for the day where it stands, and for what was first seen in its last minute.
TEST_F(Backup, WhatABackupTookIsNotCollectedAgainByAManagerThatCatchesUp) {
    NameResolver resolver([](uint32_t, const std::string&) {});
    const StatisticsWriter writer(db_, resolver, "gateway", {.resolve_names = false});
    const ObjectId agent = test::AddAgent(store_, "gateway", 0x0A000001);
    ASSERT_EQ(SaveAgentStatisticsTimes(store_, agent, {1997, 5, 3, 11, 30}), Result::Ok);
    clock_.Advance(std::chrono::days(30));
    const HostConnection ended{.ends = {.address_a = 1, .address_b = 2, .protocol = 6, .port_a = 1030, .port_b = 80},
                               .bytes = {700, 300},
                               .first_seen = {1997, 5, 3, 11, 30, 0},
                               .last_activity = {1997, 5, 3, 11, 30, 20}};
    const DaySummary day{1, {.day = {1997, 5, 3, 9}, .last_frame = {1997, 5, 3, 17}, .sent = 5000, .received = 900}};
    const auto collect = [&] {
        ASSERT_TRUE(writer.StoreHostSession(day));
        ASSERT_TRUE(writer.StoreConnectionDetails(std::span(&ended, 1)));
    };
    const auto rows = [&](const char* table) {
        return db_.statistics.Run({fmt::format("SELECT COUNT(*) FROM {}", table)}, OnError::Show).Number();
    };

    collect();
    backup_.Start(folder_ / "old.db");
    Wait();
    collect();
    EXPECT_EQ(rows("hostinfo"), 0);
    EXPECT_EQ(rows("hostdet"), 0);
    EXPECT_THAT(messages_.Take(), testing::IsEmpty());
}

}  // namespace
}  // namespace quorvane::console
