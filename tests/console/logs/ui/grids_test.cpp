#include <unistd.h>

#include <fstream>
#include <sstream>

#include "console/logs/database/console_databases.h"
#include "console/logs/ui/record_windows.h"
#include "console/logs/ui/records/database_error_box.h"
#include "console/shell/agent.h"
#include "platform/files.h"
#include "platform/gui/single_instance.h"
#include "protocol/record_codec.h"
#include "tests/support/database/sample_records.h"
#include "tests/support/database/test_databases.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/manual_clock.h"

namespace quorvane::console {
namespace {

using test::Click;
using test::kLongAgentName;
using test::TelnetAlert;
using test::TelnetLog;
using test::TextOf;
using testing::ElementsAre;
using testing::FieldsAre;

constexpr char kNoSuchRecord[] = "There is no additional information for this entry.";

class Grids : public test::GuiTest {
protected:
    Grids() {
        EXPECT_EQ(store_.OpenObjectStore(), Result::Ok);
        agent_.SetName(kLongAgentName);
        EXPECT_EQ(agent_.ApplyChanges(), Result::Ok);
    }

    // An agent numbers its alert frames and its log records.
    Message From(Bytes body) {
        return {{.time_stamp = static_cast<uint32_t>(clock_.Now()), .request_id = ++sent_}, std::move(body)};
    }
    void Send(const AlertRecord& alert, const std::string& agent = kLongAgentName) {
        alerts_.AddNewRecord(From(Encoded(EncodeAlertRecord, alert)), agent);
    }
    void Send(std::vector<LogRecord> records) {
        for (LogRecord& record : records) record.sequence = ++sent_;
        logs_.AddNewRecord(From(Encoded(EncodeLogPart, {.records = std::move(records)})), kLongAgentName);
    }

    static gui::CRowGridCtrl& Grid(QWidget& view) { return test::Find<gui::CRowGridCtrl>(view); }
    static int Number(QWidget& view, int row) { return Grid(view).model()->headerData(row, Qt::Vertical).toInt(); }
    // Until the record with this number is the selected one.
    static void Await(QWidget& view, int number) {
        ASSERT_TRUE(test::WaitFor([&] { return Number(view, Grid(view).CurrentRow()) == number; }));
    }

    uint16_t sent_ = 0;
    test::InUtc zone_;
    test::ManualClock clock_;
    test::TestDatabases databases_;
    ConsoleDatabases db_{QueuedErrorBoxes()};
    ObjectStore store_;
    CAgent agent_{store_};
    NameResolver resolver_{
        [this](uint32_t address, const std::string& name) { db_.names.InsertNetName(address, name); },
        [](uint32_t address) { return address == test::kTarget ? std::optional<std::string>("mail") : std::nullopt; }};
    std::vector<CommandPreset> presets_;
    GridServices services_{db_.logs, store_, resolver_,
                           [this](ObjectId agent, const CommandPreset& preset) {
                               EXPECT_EQ(agent, agent_.GetId());
                               presets_.push_back(preset);
                           },
                           clock_};
    CAlertView alerts_{services_};
    CLogsView logs_{services_};
};

TEST_F(Grids, AnAlertIsStoredShownNamedDetailedAndActedOn) {
    test::Show(alerts_);
    Click(alerts_, "Detail");
    Click(alerts_, "Action");        // both do nothing on an empty row
    Send(TelnetAlert(AlertId{31}));  // stored, but not shown
    Send(TelnetAlert());
    Await(alerts_, 2);
    ASSERT_TRUE(test::WaitFor([&] { return test::RowTexts(Grid(alerts_), 0).contains("mail"); }));
    EXPECT_THAT(test::RowTexts(Grid(alerts_), 0),
                ElementsAre(kLongAgentName, "", "Notification indicated in rule.", "192.168.1.5", "mail", "telnet",
                            "17:05:09", "Sat Jan  2  1999"));

    test::DriveDialog([&] { test::DoubleClickCell(Grid(alerts_), 0); },
                      [](QDialog& details) {
                          EXPECT_EQ(details.windowTitle(), "Alert Details");
                          EXPECT_EQ(TextOf(details, "Destination IP address"), "mail ( 10.0.0.1 )");
                          EXPECT_EQ(TextOf(details, "Destination IP port"), "23 ( telnet )");
                          test::Screenshot(details, "alert_details");
                      });
    Click(alerts_, "Action");
    Send(TelnetAlert(AlertId::AuthenticationFailed, kActionAuthenticate));
    Await(alerts_, 3);
    Click(alerts_, "Action");
    EXPECT_THAT(presets_,
                ElementsAre(FieldsAre(test::kIntruder, testing::_, test::kTarget, "mail", 6, 1045, 23, "telnet"),
                            FieldsAre(test::kIntruder, testing::_, 0, "", 0, 1045, 0, "")));

    Send(TelnetAlert(AlertId::Spoofing, kActionIgnore), "deleted");
    Await(alerts_, 4);
    Click(alerts_, "Action");
    EXPECT_THAT(messages_.Take(), ElementsAre("Agent does not exist."));
    test::Screenshot(alerts_, "alerts_window");
}

TEST_F(Grids, ALogKeepsItsLast50AndAnOldRowNeverLeadsToAnotherRecord) {
    test::Show(logs_);
    std::vector<LogRecord> part(35, TelnetLog(LogId::SessionStarted));
    Send(part);
    part[1] = part[7] = part[8] = TelnetLog(LogId::BecameCommander);
    part[32] = TelnetLog(LogId::TrafficTooHigh);
    part[33] = TelnetLog(LogId::AlertSent, AlertId::Spoofing);
    part[34] = TelnetLog(LogId::FwStrategyLoaded);
    Send(part);
    Await(logs_, 67);
    const CLogsTable table(db_.logs);
    EXPECT_EQ(table.Count(), 67);
    EXPECT_EQ(Number(logs_, 0), 18);
    EXPECT_EQ(Grid(logs_).CurrentRow(), 49);
    test::Screenshot(logs_, "logs_window");

    Click(logs_, "Detail");
    Click(logs_, "Action");
    EXPECT_THAT(messages_.Take(),
                ElementsAre("No additional information for this entry.", "No action may be performed on this entry."));
    for (const uint32_t destination : {test::kTarget, 0u, test::kTarget}) {
        QTest::keyClick(&Grid(logs_), Qt::Key_Up);
        Click(logs_, "Action");
        EXPECT_EQ(presets_.at(presets_.size() - 1).destination, destination);
    }
    test::DriveDialog([&] { Click(logs_, "Detail"); },
                      [](QDialog& details) { EXPECT_EQ(details.windowTitle(), "Log detailes"); });

    // The new records get the IDs 1 to 31, which rows in the grid have had.
    ASSERT_TRUE(table.DeleteAll({}));
    Send(std::vector(31, TelnetLog(LogId::SessionClosed)));
    Await(logs_, 98);
    ASSERT_TRUE(table.DeleteAll({}));
    Send(std::vector(2, TelnetLog(LogId::SessionClosed)));
    Await(logs_, 100);
    test::ClickCell(Grid(logs_), 17);
    EXPECT_EQ(Number(logs_, 17), 68);  // it had the ID 1
    Click(logs_, "Detail");
    Click(logs_, "Action");
    EXPECT_THAT(messages_.Take(), ElementsAre(kNoSuchRecord));
}

TEST_F(Grids, AFailingDatabaseGivesOneMessageAndTheAlertsAreStillShown) {
    ASSERT_TRUE(db_.logs.Run({"DROP TABLE alerts"}, OnError::Show).Ok());
    for (int i = 0; i < 200; ++i) Send(TelnetAlert());
    Await(alerts_, 200);
    EXPECT_THAT(messages_.Take(), ElementsAre(testing::HasSubstr("Alerts and logs data base")));
    Click(alerts_, "Action");
    EXPECT_THAT(messages_.Take(), ElementsAre(kNoSuchRecord));
}

// The children of this process that have ended and were never waited for.
int DefunctChildren() {
    int defunct = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (state == 'Z' && parent == getpid()) ++defunct;
    }
    return defunct;
}

TEST_F(Grids, HistoryStartsABrowserOrRaisesTheOpenOne) {
    const test::ScratchDir dir;
    std::ofstream(dir / "browser") << "#!/bin/sh\necho \"$@\" >> \"$0.calls\"\n";
    std::filesystem::permissions(dir / "browser", std::filesystem::perms::owner_all);
    services_.browser = BrowserLauncher(dir / "browser");
    const auto await_calls = [&](const std::string& calls) {
        return test::WaitFor([&] { return AsText(ReadFile(dir / "browser.calls").value_or(Bytes())) == calls; });
    };
    {
        gui::SingleInstance open_browser(BrowserLockFile());
        ASSERT_TRUE(open_browser.Claim());
        bool raised = false;
        QObject::connect(&open_browser, &gui::SingleInstance::RaiseRequested, [&] { raised = true; });
        Click(alerts_, "History");
        EXPECT_TRUE(await_calls("-a\n"));
        Click(alerts_, "History");
        EXPECT_TRUE(test::WaitFor([&] { return raised; }));
    }
    Click(logs_, "History");
    EXPECT_TRUE(await_calls("-a\n-l\n"));
    // A browser that has ended is reaped at once, not at the next History.
    EXPECT_TRUE(test::WaitFor([] { return DefunctChildren() == 0; }));
}

}  // namespace
}  // namespace quorvane::console
