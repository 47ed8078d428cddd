#include "console/logs/database/console_databases.h"
#include "console/logs/ui/records/browser_launcher.h"
#include "console/shell/agent.h"
#include "console/shell/messages.h"
#include "console/shell/service.h"
#include "dbtools/browser/ui/viewer_dialog.h"
#include "platform/gui/single_instance.h"
#include "tests/support/database/sample_records.h"
#include "tests/support/database/test_databases.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/lab/host.h"

namespace quorvane::dbtools {
namespace {

using test::Click;
using test::TelnetAlert;
using test::TextOf;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr int kMessage = console::GridRow::kMessage;

class Viewer : public test::GuiTest {
protected:
    Viewer() {
        EXPECT_EQ(store_.OpenObjectStore(), console::Result::Ok);
        for (const char* name : {test::kLongAgentName, "branch"}) {
            console::CAgent agent(store_);
            agent.SetName(name);
            EXPECT_EQ(agent.ApplyChanges(), console::Result::Ok);
        }
    }

    // 20 refused, then 35 passed.
    void Store55Alerts() {
        for (int i = 0; i < 55; ++i) {
            AlertRecord alert = TelnetAlert(AlertId::RuleNotification, i < 20 ? 0x0A : 0x09);
            alert.time += 60 * i;
            alerts_.Insert(test::kLongAgentName, alert);
        }
    }

    CDbViewerDlg& Open(bool show_logs = false) {
        viewer_.emplace(database_, store_, show_logs);
        test::Show(*viewer_);
        return *viewer_;
    }

    gui::CRowGridCtrl& Grid() { return test::Find<gui::CRowGridCtrl>(*viewer_); }

    // "6-55": the numbers of the records that the grid holds.
    QString Held() {
        const QStringList messages = test::ColumnTexts(Grid(), kMessage);
        const auto first = std::ranges::find_if_not(messages, &QString::isEmpty) - messages.begin();
        const auto count = messages.size() - messages.count(QString());
        return count == 0 ? "none" : QString("%1-%2").arg(first + 1).arg(first + count);
    }

    void Filter(const std::function<void(QDialog&)>& drive) {
        test::DriveDialog([&] { Click(*viewer_, "Filter"); }, drive);
    }

    void Print() {
        Click(*viewer_, "Print");
        ASSERT_TRUE(test::WaitFor([&] { return test::Find(*viewer_, "Filter").isEnabled(); }));
    }

    // The browser looks up host names.
    test::Host host_;
    test::Host::Visit visit_{host_};
    test::InUtc zone_;
    test::TestDatabases databases_;
    console::ObjectStore store_;
    console::CODBCConnection database_ = OpenBrowserDatabase();
    console::CAlertsTable alerts_{database_};
    console::CLogsTable logs_{database_};
    std::optional<CDbViewerDlg> viewer_;
};

TEST_F(Viewer, OpensOnTheLast50AndScrollsToTheRest) {
    Store55Alerts();
    CDbViewerDlg& viewer = Open();
    EXPECT_EQ(Held(), "6-55");
    EXPECT_EQ(Grid().rowAt(0), 5);
    test::Screenshot(viewer, "viewer_alerts");
    test::Press(viewer, Qt::Key_Up);
    EXPECT_EQ(Held(), "1-50");
    Grid().verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(Held(), "6-55");
    EXPECT_EQ(TextOf(viewer, "caption"), "Alerts");

    // The selected record is the fifth, and no longer in memory.
    test::DriveDialog([&] { Click(viewer, "Detail"); },
                      [](QDialog& details) { EXPECT_EQ(TextOf(details, "Time"), "Sat Jan  2 17:09:09 1999"); });
    alerts_.Delete(5);
    Click(viewer, "Detail");
    EXPECT_THAT(messages_.Take(), ElementsAre("Failed to read additional information for this entry."));
}

TEST_F(Viewer, ShowsPrintsAndDeletesExactlyWhatTheFilterSelects) {
    Store55Alerts();
    const test::PdfPrinter printer;
    CDbViewerDlg& viewer = Open();
    Filter([](QDialog& filter) {
        for (const char* box : {"Pass", "Ignore", "Authindication", "Encryption"}) Click(filter, box);
        test::Choose(test::Find<QListWidget>(filter), "(All)");
        test::Choose(test::Find<QListWidget>(filter), test::kLongAgentName);
        test::Screenshot(filter, "alert_filter");
        Click(filter, "OK");
    });
    EXPECT_EQ(Held(), "1-20");
    EXPECT_EQ(Grid().model()->index(19, 1).data(Qt::ToolTipRole).toString(), "Reject");

    Print();
    const QString printed = printer.Pages().join("").simplified();
    EXPECT_EQ(printed.count("Message:"), 20);
    for (const char* part : {"Alert data base listing", "Agent: gateway-twenty-chars", "Action: Reject Service: (All)",
                             "Through:Sat Jan 2 17:59:09 1999", "Page 2"})
        EXPECT_THAT(printed.toStdString(), HasSubstr(part));
    EXPECT_EQ(viewer.windowTitle(), "Database Viewer");

    for (const Answer answer : {Answer::No, Answer::Yes}) {
        messages_.WillAnswer(answer);
        Click(viewer, "Delete All");
        EXPECT_THAT(messages_.Take(), ElementsAre("Are you sure you want to delete all displayed entries?"));
        EXPECT_EQ(alerts_.Count(), answer == Answer::Yes ? 35 : 55);
    }
    EXPECT_EQ(Held(), "none");
    Click(viewer, "Delete All");  // nothing is shown, so nothing is asked

    Filter([](QDialog& filter) {
        EXPECT_FALSE(test::IsChecked(filter, "Pass"));
        Click(filter, "Default");
        Click(filter, "Cancel");
    });
    EXPECT_EQ(Held(), "1-35");
}

TEST_F(Viewer, FiltersByTimeServiceAndAddress) {
    console::CService web(store_);
    web.SetName("web");
    web.SetPorts({0, 0xFFFF}, {80, 80});
    ASSERT_EQ(web.ApplyChanges(), console::Result::Ok);
    Store55Alerts();
    Open();
    Filter([](QDialog& filter) {
        QWidget& from = test::Find(filter, "View From");
        Click(from, "Events On");
        test::Type(from, "Min", "50");
        test::Type(filter, "Source address", "no address");
        Click(filter, "OK");
    });
    EXPECT_EQ(Held(), "1-10");
    Filter([](QDialog& filter) {
        Click(filter, "First Event");
        test::Choose(filter, "service", "web");
        Click(filter, "OK");
    });
    EXPECT_EQ(Held(), "none");
    Filter([&](QDialog& filter) {
        EXPECT_EQ(TextOf(filter, "service"), "web");
        Click(filter, "Port");
        test::Type(filter, "port number", "65559");
        ExpectRefusal(filter, console::OutOfRangeText("Port", 0, 65535), "port number");
        test::Type(filter, "port number", "23");
        test::Choose(filter, "Protocol", "TCP");
        Click(filter, "OK");
    });
    EXPECT_EQ(Held(), "6-55");
}

TEST_F(Viewer, ShowsLogsCompletesHostNamesAndStopsPrinting) {
    LogRecord local = test::TelnetLog(LogId::SessionReplaced);
    local.source = kLoopbackAddress;
    logs_.Insert("branch", local);
    for (const LogId id : {LogId::UserLoggedOff, LogId::FwSuspended, LogId::AlertSent})
        logs_.Insert("branch", test::TelnetLog(id, AlertId::UserAuthenticated));
    const test::PdfPrinter printer;
    CDbViewerDlg& viewer = Open(true);
    const console::NameTables names(database_);
    ASSERT_TRUE(
        test::WaitFor([&] { return names.LookupNetName(kLoopbackAddress) && names.LookupNetName(test::kTarget); }));
    EXPECT_THAT(test::RowTexts(Grid(), 0), ElementsAre("", "branch", "Session replaced by new one", "localhost",
                                                       "10.0.0.1", "telnet", "17:05:09", "Sat Jan  2  1999"));
    EXPECT_EQ(names.LookupNetName(test::kTarget), "10.0.0.1");
    test::Screenshot(viewer, "viewer_logs");
    Filter([](QDialog& filter) { test::Screenshot(filter, "log_filter"); });

    Click(viewer, "Print");
    EXPECT_FALSE(test::Find(viewer, "Show alerts").isEnabled());
    Click(viewer, "Stop");
    EXPECT_EQ(printer.Pages().join("").count("Message:"), 0);
    Print();
    EXPECT_EQ(printer.Pages().join("").count("Message:"), 4);

    Click(viewer, "Show alerts");
    EXPECT_EQ(TextOf(viewer, "caption"), "Alerts");
    EXPECT_EQ(Held(), "none");
}

// Stop prints what the listing has so far; closing the window asks, and leaves no printout that looks whole.
TEST_F(Viewer, ClosingMidPrintAsksAndCancelsTheListing) {
    Store55Alerts();
    CDbViewerDlg& viewer = Open();
    const test::PdfPrinter printer;
    Click(viewer, "Print");
    messages_.WillAnswer(Answer::No);
    viewer.close();
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("Stop printing and cancel the printout?")));
    EXPECT_TRUE(viewer.isVisible());

    messages_.WillAnswer(Answer::Yes);
    viewer.close();
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("Stop printing")));
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(printer.Pages().isEmpty());
}

TEST_F(Viewer, TheProgramRunsWithoutADatabaseAndCanBeRaised) {
    odbc::RemoveDataSource(console::kLogDatabaseSchema.data_source);
    test::Job browser = host_.Start(test::BinDir() / "ZelDb32", {"-l"});
    EXPECT_TRUE(test::WaitFor([] { return gui::SingleInstance(console::BrowserLockFile()).RaiseRunningCopy(); }));
}

}  // namespace
}  // namespace quorvane::dbtools
