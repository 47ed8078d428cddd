#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include "console/logs/database/console_databases.h"
#include "console/logs/record_intake.h"
#include "protocol/record_codec.h"
#include "tests/support/database/sample_records.h"
#include "tests/support/database/test_databases.h"
#include "tests/support/manual_clock.h"

namespace quorvane::console {
namespace {

using test::TelnetAlert;
using test::TelnetLog;
using testing::IsEmpty;

class Records : public testing::Test {
protected:
    // The cells from the message to the service.
    template <typename Record>
    std::string Cells(const Record& record) const {
        const GridRow row = presenter_.ShowRecord({1, "gate", record});
        return fmt::format("{}|{}|{}|{}", row.cells[2].text, row.cells[3].text, row.cells[4].text, row.cells[5].text);
    }

    template <typename Record>
    std::string Details(const Record& record) const {
        const std::optional<RecordDetails> d = presenter_.Details({1, "gate", record});
        if (!d) return "none";
        return fmt::format("{}|{}|{}|{}|{}|{}|{}", d->is_alert ? "alert" : "log", d->message, d->protocol, d->source,
                           d->source_port, d->destination, d->destination_port);
    }

    test::InUtc zone_;
    test::TestDatabases databases_;
    std::atomic<int> errors_ = 0;
    ConsoleDatabases db_{[this](const odbc::Error&) { ++errors_; }};
    RecordPresenter presenter_{db_.names};
};

TEST_F(Records, EachKindFillsTheCellsThatItHas) {
    EXPECT_EQ(Cells(TelnetAlert()), "Notification indicated in rule.|192.168.1.5|10.0.0.1|telnet");
    EXPECT_EQ(Cells(TelnetAlert(AlertId::UserAuthenticated)),
              "User anna has been authenticated.|192.168.1.5|10.0.0.1|telnet");
    EXPECT_EQ(Cells(TelnetAlert(AlertId::UserLoggedOff)), "User anna has logged off.|192.168.1.5|N/A|N/A");
    EXPECT_EQ(Cells(TelnetAlert(AlertId::VpnFatalError)), "Encryption (VPN) agent fatal error.|N/A|N/A|N/A");

    db_.names.InsertNetName(test::kTarget, "mail");
    const std::pair<LogRecord, const char*> logs[] = {
        {TelnetLog(LogId::AlertSent, AlertId::Spoofing), "Spoofing attempt.|192.168.1.5|mail|telnet"},
        {TelnetLog(LogId::AlertSent, AlertId::AuthenticationFailed), "Authentication has failed.|192.168.1.5||"},
        {TelnetLog(LogId::AlertSent, AlertId::KeyExchangeFromStranger),
         "Key exchange request from a stranger.|192.168.1.5||"},
        {TelnetLog(LogId::TempRuleLoaded), "Temporary rule has been installed|192.168.1.5|mail|telnet"},
        {TelnetLog(LogId::FwStrategyLoaded), "New firewall strategy \"anna\" has been installed|10.0.0.9||"},
        {TelnetLog(LogId::FwStrategyActivated), "Firewall strategy \"anna\" has been activated.|||"},
        {TelnetLog(LogId::UserLoggedOff), "User anna has logged off.|192.168.1.5||"},
        {TelnetLog(LogId::PropertyViolation), "|||"},
    };
    for (const auto& [log, cells] : logs) EXPECT_EQ(Cells(log), cells);

    const GridRow row = presenter_.ShowRecord({1, "gate", TelnetAlert()});
    EXPECT_EQ(row.cells[1].icon, RecordIcon::Reject);
    EXPECT_EQ(row.cells[GridRow::kTime].text, "17:05:09");
    EXPECT_EQ(row.cells[GridRow::kDate].text, "Sat Jan  2  1999");
    EXPECT_THAT(UnresolvedAddresses({row}), testing::ElementsAre(test::kIntruder));
    EXPECT_EQ(presenter_.ShowRecord({1, "gate", TelnetAlert(AlertId::Spoofing, 0x41)}).cells[1].icon, RecordIcon::None);
}

TEST_F(Records, OnlyRealServiceNamesAreCached) {
    AlertRecord alert = TelnetAlert();
    alert.source_port = 64001;
    alert.destination_port = 64000;
    const std::pair<uint16_t, const char*> services[] = {{kProtocolUdp, "|UDP - Undefined"},
                                                         {kProtocolTcp, "|TCP - Undefined"},
                                                         {kProtocolIcmp, "|ICMP"},
                                                         {47, "|Undefined protocol or/and service."}};
    for (const auto& [protocol, service] : services) {
        alert.protocol = protocol;
        EXPECT_THAT(Cells(alert), testing::EndsWith(service));
    }
    EXPECT_EQ(db_.names.LookupServiceName(64000), std::nullopt);
}

TEST_F(Records, DetailsNameTheHostsAndTheSmallerPort) {
    db_.names.InsertNetName(test::kIntruder, "192.168.1.5");
    db_.names.InsertNetName(test::kTarget, "mail");
    db_.names.InsertServiceName(23, "telnet");
    db_.names.InsertServiceName(1045, "other");
    const std::string ends = "|TCP|192.168.1.5|1045|mail ( 10.0.0.1 )|23 ( telnet )";
    EXPECT_EQ(Details(TelnetAlert()), "alert|Notification indicated in rule." + ends);
    EXPECT_EQ(Details(TelnetLog(LogId::SessionStarted)), "log|Session started" + ends);
    EXPECT_EQ(Details(TelnetLog(LogId::AlertSent, AlertId::AuthenticationFailed)),
              "alert|Authentication has failed.|N/A|192.168.1.5|N/A|N/A|N/A");
    EXPECT_EQ(Details(TelnetLog(LogId::TempRuleLoaded)), "none");
    AlertRecord ping = TelnetAlert(AlertId::Spoofing);
    ping.protocol = kProtocolIcmp;
    EXPECT_EQ(Details(ping), "alert|Spoofing attempt.|ICMP|192.168.1.5|N/A|mail ( 10.0.0.1 )|N/A");
}

TEST(ReadRecords, TakesWholeRecordsAndMovesThemToTheConsolesClock) {
    const test::ManualClock clock(5060);
    const auto read = [&]<typename Record>(Bytes body, uint32_t agent_time, Record) {
        std::vector<Record> records;
        std::vector<Origin> origins;
        for (const auto& [record, origin] :
             ReadRecords<Record>({{.time_stamp = agent_time, .request_id = 7}, body}, clock)) {
            records.push_back(record);
            origins.push_back(origin);
        }
        return std::pair(records, origins);
    };
    Bytes alert = Encoded(EncodeAlertRecord, TelnetAlert());
    EXPECT_EQ(read(alert, 5000, AlertRecord{}).first.at(0).time, test::kRecordTime + 60);
    EXPECT_EQ(read(alert, 5100, AlertRecord{}).first.at(0).time, test::kRecordTime - 40);
    EXPECT_THAT(read(alert, 5100, AlertRecord{}).second, testing::ElementsAre(Origin{7, test::kRecordTime}))
        << "the agent's own, in every console";
    alert.pop_back();
    EXPECT_THAT(read(alert, 5000, AlertRecord{}).first, IsEmpty());

    LogRecord kept = TelnetLog(LogId::AgentStarted);
    kept.sequence = 41;
    Bytes log = Encoded(EncodeLogPart, {.records = {kept, TelnetLog(LogId::BecameCommander), kept, kept}});
    log.pop_back();
    EXPECT_THAT(read(log, 5060, LogRecord{}),
                testing::Pair(testing::ElementsAre(kept, kept), testing::Each(Origin{41, test::kRecordTime})));
}

TEST_F(Records, AlertsWaitOutALockAndAreAllStoredBeforeTheIntakeEnds) {
    const CAlertsTable table(db_.logs);
    odbc::Connection other;
    ASSERT_FALSE(other.Open(kLogDatabaseSchema.data_source));
    ASSERT_TRUE(other.Execute({"BEGIN IMMEDIATE"}).Ok());
    {
        RecordIntake<AlertRecord> intake(table, presenter_, [] {});
        std::vector<Received<AlertRecord>> alerts;
        for (uint32_t number = 1; number <= 500; ++number) alerts.push_back({TelnetAlert(), {number, 1}});
        intake.Add("gate", alerts);
        EXPECT_THAT(intake.TakeArrivals(), IsEmpty());
        ASSERT_TRUE(other.Execute({"COMMIT"}).Ok());
    }
    EXPECT_EQ(table.Count(), 500);
    EXPECT_EQ(errors_, 0);
}

// Two Managers on one database file receive the same flood of alerts from one agent; each stores them in batches.
TEST_F(Records, AFloodThatTwoConsolesReceiveIsStoredOnceAndShownByBoth) {
    constexpr uint32_t kAlerts = 300;
    ConsoleDatabases other_db{[this](const odbc::Error&) { ++errors_; }};
    const CAlertsTable table(db_.logs);
    const CAlertsTable other_table(other_db.logs);
    RecordIntake<AlertRecord> intake(table, presenter_, [] {});
    RecordIntake<AlertRecord> other_intake(other_table, presenter_, [] {});
    std::vector<Received<AlertRecord>> alerts;
    for (uint32_t number = 1; number <= kAlerts; ++number) alerts.push_back({TelnetAlert(), {number, 1}});
    intake.Add("gate", alerts);
    other_intake.Add("gate", alerts);

    std::vector<Arrival> ours;
    std::vector<Arrival> theirs;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((ours.size() < kAlerts || theirs.size() < kAlerts) && std::chrono::steady_clock::now() < deadline) {
        std::ranges::move(intake.TakeArrivals(), std::back_inserter(ours));
        std::ranges::move(other_intake.TakeArrivals(), std::back_inserter(theirs));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ours.size(), kAlerts);
    ASSERT_EQ(theirs.size(), kAlerts);
    EXPECT_EQ(table.Count(), kAlerts);
    for (uint32_t n = 0; n < kAlerts; ++n) {
        EXPECT_NE(ours[n].id, kNotStored);
        EXPECT_EQ(ours[n].id, theirs[n].id);
        EXPECT_NE(ours[n].earlier, theirs[n].earlier);
        EXPECT_TRUE(ours[n].row && theirs[n].row);
    }
    EXPECT_EQ(errors_, 0);
}

}  // namespace
}  // namespace quorvane::console
