// The Statistics menu of a running console.

#include <QPointer>

#include "console/logs/statistics/backup_record.h"
#include "console/logs/statistics/ui/criteria_dialog.h"
#include "protocol/ip.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/database/sample_connections.h"

namespace quorvane::test {
namespace {

using testing::ElementsAre;

class Statistics : public ConsoleTest {
protected:
    Statistics() { StartConsole(); }
    ~Statistics() override { DropConsole(); }

    static QWidget& Window(const QString& title) {
        QWidget* window = WindowTitled(title);
        if (!window) throw std::runtime_error("No window " + title.toStdString());
        Show(*window);
        return *window;
    }

    QWidget& AskForReport() {
        Trigger(Frame(), "Show statistics");
        return Window("Selection criteria");
    }

    QWidget& ReportOfAll(const QString& kind) {
        QWidget& criteria = AskForReport();
        Click(criteria, kind);
        SetChecked(criteria, "Filter by date", false);
        Click(criteria, "OK");
        return Window(kind);
    }

    static void Print(QWidget& report) {
        const QString title = report.windowTitle();
        Click(report, "Print");
        ASSERT_TRUE(WaitFor([&] { return report.windowTitle() == title; }));
    }

    console::CODBCConnection& Database() { return TheConsole().databases.statistics; }
};

TEST_F(Statistics, CriteriaAreCheckedAndCollected) {
    console::CSelectionCriteriaDlg dialog(console::InitialCriteria({1999, 12, 31}, kFirstWebClient), nullptr);
    Show(dialog);
    EXPECT_EQ(TextOf(dialog, "Through host"), "192.168.1.5");
    Type(dialog, "Through date month", "13");
    ExpectRefusal(dialog, "Please enter an integer between 1 and 12.", "Through date month");
    Type(dialog, "Through date month", "1");
    ExpectRefusal(dialog, "The start date is later than the end date.", "From date day");
    Type(dialog, "Through date year", "2000");
    Type(dialog, "Through host", "255.255.255.255");
    ExpectRefusal(dialog, "Invalid IP address", "Through host");
    Type(dialog, "Through host", "192.168.1.254");

    auto& services = Find<QListWidget>(dialog, "Services");
    const auto add = [&](const char* service) {
        Type(dialog, "Service or port", service);
        Click(dialog, "Add >");
    };
    const auto remove = [&](const char* service) {
        Choose(services, service);
        Click(dialog, "< Remove");
    };
    add("23");
    remove("23");
    EXPECT_THAT(ColumnTexts(services), ElementsAre("(All)"));
    EXPECT_FALSE(Find(dialog, "< Remove").isEnabled());
    for (const char* service : {"21", "50000", "smtp", "no-such-service", "0", "65616"}) add(service);
    EXPECT_THAT(messages_.Take(), ElementsAre("Please enter an integer between 1 and 65535."));
    remove("21");
    EXPECT_THAT(ColumnTexts(services), ElementsAre("50000", "smtp"));
    Choose(dialog, "Protocols", "UDP");
    SetChecked(dialog, "Show domain connections", false);
    Screenshot(dialog, "statistics_criteria");
    Click(dialog, "OK");

    const console::ReportCriteria& chosen = dialog.Criteria();
    EXPECT_EQ(chosen.end_date, (DateTime{2000, 1, 31}));
    EXPECT_EQ(chosen.through_host, Ipv4(192, 168, 1, 254));
    EXPECT_THAT(chosen.services, ElementsAre(50000, 25));
    EXPECT_THAT(chosen.protocols, ElementsAre(kProtocolUdp));
    EXPECT_TRUE(chosen.show_icmp && !chosen.show_domain && chosen.show_nbname);

    console::CSelectionCriteriaDlg again(chosen, nullptr);
    Show(again);
    Find<QListWidget>(again, "Protocols").item(0)->setSelected(true);
    Click(again, "OK");
    EXPECT_THAT(again.Criteria().protocols, ElementsAre());
    EXPECT_EQ(again.Criteria().services, chosen.services);
}

TEST_F(Statistics, AReportScrollsToItsEndAndPrintsWhatItsCriteriaSelect) {
    StoreWebConnections(Database(), 70000);
    TheConsole().databases.names.InsertNetName(kWebServer, "www");
    QWidget& report = ReportOfAll("Detailed connections report");
    auto& list = Find<QTableView>(report);
    EXPECT_EQ(TextOf(report, "Matched"), "70000 matched entries");
    list.verticalScrollBar()->triggerAction(QScrollBar::SliderToMaximum);
    EXPECT_TRUE(list.viewport()->rect().contains(list.visualRect(list.model()->index(69999, 0))));
    EXPECT_EQ(RowTexts(list, 69999).at(3), "69999");
    Screenshot(report, "statistics_details");
    Press(report, Qt::Key_Home);
    EXPECT_EQ(list.rowAt(0), 0);

    for (const QString button : {"Cancel", "OK"}) {
        EXPECT_EQ(TextOf(report, "Matched"), "70000 matched entries");
        DriveDialog([&] { Click(report, "Selection criteria"); },
                    [&](QDialog& criteria) {
                        SetChecked(criteria, "Filter by host address", true);
                        Type(criteria, "From host", "192.168.1.100");
                        Type(criteria, "Through host", "192.168.1.219");
                        Click(criteria, button);
                    });
    }
    EXPECT_EQ(TextOf(report, "Matched"), "120 matched entries");

    const PdfPrinter printer;
    Print(report);
    const QStringList pages = printer.Pages();
    ASSERT_GT(pages.size(), 1);
    EXPECT_EQ(pages.join("").count("http"), 120);
    EXPECT_TRUE(pages.back().contains("192.168.1.219"));
    int number = 0;
    for (const QString& page : pages) {
        EXPECT_TRUE(page.simplified().startsWith(
            QString("Detailed connection report. Page %1 Source Destination Service").arg(++number)))
            << page.toStdString();
    }
}

TEST_F(Statistics, HostActivityIsOfferedFirstAndAMissingTableIsToldFromAnEmptyOne) {
    QWidget& criteria = AskForReport();
    EXPECT_TRUE(IsChecked(criteria, "Host activity report") && IsChecked(criteria, "Filter by date"));
    EXPECT_FALSE(Find(criteria, "From host").isEnabled() || Find(criteria, "Protocols").isEnabled());
    Click(criteria, "Cancel");

    Database().Run({"INSERT INTO hostinfo VALUES ('gateway-twenty-chars', -1062731515, 1999, 1, 2, 7, 5, 9, 18, 6, 0, "
                    "-1, 100000, 1, 3661)"},
                   console::OnError::Show);
    QWidget& report = ReportOfAll("Host activity report");
    Screenshot(report, "statistics_hosts");
    const PdfPrinter printer;
    Print(report);
    // The count of sent bytes takes two lines of its narrow column.
    EXPECT_THAT(printer.Pages().join("").simplified().toStdString(),
                testing::AllOf(testing::HasSubstr("42949672 02/01/1999 192.168.1.5 100000 07:05 18:06 01:01:01"),
                               testing::HasSubstr(" 95 ")));

    Database().Run({"DROP TABLE hostinfo"}, console::OnError::Show);
    Print(report);
    EXPECT_EQ(TextOf(report, "Matched"), "The statistics database cannot be read.");
    Press(report, Qt::Key_Return);
    EXPECT_EQ(WindowTitled("Host activity report"), nullptr);
}

TEST_F(Statistics, APrintoutThatLosesItsRowsSaysSo) {
    StoreWebConnections(Database(), 2000);
    QWidget& report = ReportOfAll("Detailed connections report");
    const PdfPrinter printer;
    Find<QPushButton>(report, "Print").click();
    EXPECT_EQ(report.windowTitle(), "Printing... 1 items");
    Database().Run({"DELETE FROM hostdet"}, console::OnError::Show);
    ASSERT_TRUE(WaitFor([&] { return !messages_.Empty(); }));
    EXPECT_THAT(messages_.Take(), ElementsAre("The report could not be printed in full."));
}

// Closing the window mid-print asks first, and a stopped printout is cancelled rather than sent as if whole.
TEST_F(Statistics, ClosingAReportMidPrintAsksAndAStoppedPrintoutIsCancelled) {
    StoreWebConnections(Database(), 2000);
    const QPointer report = &ReportOfAll("Detailed connections report");
    const PdfPrinter printer;
    Find<QPushButton>(*report, "Print").click();
    messages_.WillAnswer(Answer::No);
    report->close();
    EXPECT_THAT(messages_.Take(), ElementsAre(testing::HasSubstr("Stop printing and cancel the printout?")));
    ASSERT_TRUE(report && report->isVisible());
    EXPECT_TRUE(report->windowTitle().startsWith("Printing..."));

    messages_.WillAnswer(Answer::Yes);
    report->close();
    EXPECT_THAT(messages_.Take(), ElementsAre(testing::HasSubstr("Stop printing")));
    EXPECT_TRUE(WaitFor([&] { return !report; }));
    EXPECT_TRUE(printer.Pages().isEmpty());
}

TEST_F(Statistics, ABackupSucceedsUnderAnOpenReport) {
    StoreWebConnections(Database(), 500);
    QWidget& report = ReportOfAll("Detailed connections report");
    const ScratchDir folder;
    const auto back_up = [&](QDialog& dialog) {
        DriveDialog([&] { Click(dialog, "Backup now"); },
                    [&](QDialog& chooser) {
                        EXPECT_THAT(TextOf(chooser, "fileNameEdit").toStdString(),
                                    testing::MatchesRegex("[0-9]{5,6}\\."));
                        Find<QLineEdit>(chooser, "fileNameEdit").setText((folder / "97503.").c_str());
                        Click(chooser, "Save");
                    });
        ASSERT_TRUE(WaitFor([&] { return Find(dialog, "Backup now").isEnabled(); }));
    };
    RunCommand("Backup", [&](QDialog& dialog) {
        EXPECT_EQ(TextOf(dialog, "Last backup"), "none yet");
        Screenshot(dialog, "statistics_backup_none");
        back_up(dialog);
        EXPECT_NE(TextOf(dialog, "Last backup"), "none yet");
        messages_.WillAnswer(Answer::No);
        back_up(dialog);
        EXPECT_THAT(messages_.Take(), ElementsAre(testing::HasSubstr("97503.db already exists")));

        const QString days = "Keep connections for the last";
        ExpectRefusal(dialog, "Please specify number of days between backups.", days);
        for (const char* refused : {"0", "101"}) {
            Type(dialog, days, refused);
            ExpectRefusal(dialog, "Please specify a value in range of 1 through 100.", days);
        }
        Type(dialog, days, " 5");
        Screenshot(dialog, "statistics_backup");
        Click(dialog, "OK");
    });
    EXPECT_EQ(console::ParseBackupDays(console::LoadBackupDays(Store())), 5);
    EXPECT_EQ(TextOf(report, "Matched"), "0 matched entries");
    odbc::Connection saved;
    ASSERT_FALSE(saved.OpenFile(folder / "97503.db"));
    EXPECT_EQ(saved.Execute({"SELECT COUNT(*) FROM hostdet"}).Number(), 500);
}

// The Manager brings the tables of an earlier release up to date when it starts, or says why it cannot.
TEST_F(Statistics, TablesOfAnEarlierReleaseAreBroughtUpToDateAtStart) {
    const auto older_table = [](const char* extra) {
        odbc::Connection older;
        ASSERT_FALSE(older.Open("Statistics database"));
        const std::string row = "'gateway', 1, 2, 6, 1025, 80, 7, 7, 1999, 1, 2, 17, 5, 9, 1999, 1, 2, 17, 6, 0";
        for (const std::string& step :
             {std::string("DROP TABLE hostdet"),
              "CREATE TABLE hostdet (AGENTNAME VARCHAR(20), SRCIP INTEGER, DESTIP INTEGER, PROTOCOL SMALLINT, "
              "SRCPORT SMALLINT, DESTPORT SMALLINT, BYTESSENT INTEGER, BYTESRECV INTEGER, EST_YEAR SMALLINT, "
              "EST_MON SMALLINT, EST_DAY SMALLINT, EST_HOUR SMALLINT, EST_MIN SMALLINT, EST_SEC SMALLINT, "
              "L_YAER SMALLINT, L_MON SMALLINT, L_DAY SMALLINT, L_HOUR SMALLINT, L_MIN SMALLINT, L_SEC SMALLINT" +
                  std::string(extra) + ")",
              "INSERT INTO hostdet (AGENTNAME, SRCIP, DESTIP, PROTOCOL, SRCPORT, DESTPORT, BYTESSENT, BYTESRECV, "
              "EST_YEAR, EST_MON, EST_DAY, EST_HOUR, EST_MIN, EST_SEC, L_YAER, L_MON, L_DAY, L_HOUR, L_MIN, L_SEC) "
              "VALUES (" +
                  row + ")",
              "INSERT INTO hostdet (AGENTNAME, SRCIP, DESTIP, PROTOCOL, SRCPORT, DESTPORT, BYTESSENT, BYTESRECV, "
              "EST_YEAR, EST_MON, EST_DAY, EST_HOUR, EST_MIN, EST_SEC, L_YAER, L_MON, L_DAY, L_HOUR, L_MIN, L_SEC) "
              "VALUES (" +
                  row + ")"})
            ASSERT_TRUE(older.Execute({step}).Ok()) << step;
    };
    DropConsole();
    older_table("");
    StartConsole();
    EXPECT_EQ(Database().Run({"SELECT COUNT(*) FROM hostdet"}, console::OnError::Show).Number(), 1);
    EXPECT_EQ(Database().Run({"SELECT AGENTPORTS FROM hostdet"}, console::OnError::Show).Number(), 1025 * 65536 + 80);

    DropConsole();
    older_table(", NOTES VARCHAR(10)");
    StartConsole();
    EXPECT_THAT(messages_.Take(), ElementsAre(testing::HasSubstr("hostdet could not be brought up to date")));
    EXPECT_EQ(Database().Run({"SELECT COUNT(*) FROM hostdet"}, console::OnError::Silent).Number(), 2);
}

TEST_F(Statistics, SettingsAreShownInLargerUnitsThanTheyAreKeptIn) {
    Frame().Settings().Set({.statistics_enabled = false, .statistics_receive_minutes = 90});
    RunCommand("Settings", [&](QDialog& dialog) {
        const QString interval = "Connections polling interval";
        EXPECT_FALSE(Find(dialog, interval).isEnabled());
        SetChecked(dialog, "Enable get connections", true);
        Type(dialog, interval, "9");
        ExpectRefusal(dialog, "Please enter an integer between 10 and 1440.", interval);
        Type(dialog, interval, "15");
        Type(dialog, "Time-out", "30");
        Screenshot(dialog, "statistics_settings");
        Click(dialog, "OK");
    });
    EXPECT_EQ(Frame().Settings().Get(), (console::ConsoleSettings{.statistics_polling_seconds = 900,
                                                                  .statistics_receive_minutes = 60,
                                                                  .statistics_timeout_seconds = 30}));
}

}  // namespace
}  // namespace quorvane::test
