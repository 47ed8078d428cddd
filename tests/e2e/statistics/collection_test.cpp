// From a transfer through a real gateway to its line in the console's report.

#include <QLineEdit>

#include "console/shell/agent_keys.h"
#include "console/strategy/filter_properties.h"
#include "protocol/session_bodies.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/eventually.h"
#include "tests/support/gateway/gateway.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/strategy/stored_strategies.h"

namespace quorvane::test {
namespace {

using console::StatusPane;

constexpr Endpoint kWeb{Site::kOutside, 80};
constexpr uint32_t kDownload = 100'000;

class Collection : public ConsoleTest {
protected:
    ~Collection() override { DropConsole(); }

    void PassWebAndMonitorTheInside() {
        console::CFilterProperties properties(Store());
        properties.Settings().monitored_networks = {{AddNetwork(Store(), "inside", Ipv4(10, 0, 0, 0), 0xFFFFFF00)}};
        const console::ObjectId anywhere = AddRange(Store(), "anywhere", 1, 0xFFFFFFFE);
        const console::FilterRule rule = Rule(anywhere, anywhere, AddTcpService(Store(), "web", kWeb.port));
        std::optional<bool> installed;
        session_->InstallFirewallStrategy(
            AddStrategy(Store(), "OFFICE", {rule}, AddObject(properties, "OFFICE")),
            [&](const console::CommandResult& result) { installed = result.Succeeded(); });
        ASSERT_TRUE(WaitFor([&] { return installed.has_value(); }));
        ASSERT_TRUE(*installed);
    }

    std::optional<DateTime> Stamps() { return console::LoadAgentStatisticsTimes(Store(), session_->AgentId()); }

    void EnableCollection(bool enabled) {
        Frame().Settings().Set(
            {.resolve_names = false, .statistics_enabled = enabled, .statistics_polling_seconds = 0});
    }

    // Lets exactly one reply with counters meet an enabled collection.
    void PollOnce() {
        const QObject listener;
        QObject::connect(session_, &console::AgentSession::FirewallCountersReceived, &listener,
                         [&] { EnableCollection(false); });
        EnableCollection(true);
        session_->ReloadAgent();
        EXPECT_TRUE(WaitFor([&] { return !Frame().Settings().Get().statistics_enabled; }));
    }

    // Runs a collection, and gives the status that it leaves. The one before may still be logging out.
    std::string Collect() {
        const QObject listener;
        bool begun = false;
        const auto status = [&] { return session_->Status(StatusPane::Report); };
        QObject::connect(session_, &console::AgentSession::StatusChanged, &listener, [&] {
            if (status() != "Get connections report") return;
            begun = true;
            EnableCollection(false);
        });
        EnableCollection(true);
        EXPECT_TRUE(WaitFor([&] {
            session_->ReloadAgent();  // which polls at the next tick
            return begun && (status().empty() || status() == "Get connections error");
        }));
        return status();
    }

    static bool AgentHasCountedTheDownload(Manager& receiver) {
        const Bytes query = EncodeStatisticsMessage({{{1999, 1, 1}, {2999, 1, 1}, StatisticsKind::Connections}});
        const auto replies = receiver.Collect(Request::GetStatistics, query, Reply::NotLastStatistics);
        const std::vector<HostConnection> found = DecodeStatisticsMessage(replies.front().body).value().connections;
        return !found.empty() && found.front().bytes.received >= kDownload;
    }

    // The date filter stays off, since midnight may pass during the test.
    QStringList OnlyRowOfReport() {
        const QString kind = "Detailed connections report";
        Trigger(Frame(), "Show statistics");
        QWidget& criteria = *WindowTitled("Selection criteria");
        Show(criteria);
        Click(criteria, kind);
        SetChecked(criteria, "Filter by date", false);
        SetChecked(criteria, "Filter by host address", true);
        Type(criteria, "From host", "10.0.0.5");
        Type(criteria, "Through host", "192.168.1.254");
        Click(criteria, "OK");
        QWidget& report = *WindowTitled(kind);
        Show(report);
        Screenshot(report, "statistics_collected");
        EXPECT_EQ(TextOf(report, "Matched"), "1 matched entries");
        const QStringList row = RowTexts(Find<QTableView>(report), 0);
        Click(report, "Close");
        return row;
    }

    ProtectedSite site_;
    EchoServer server_{site_.outside, kWeb.port};
    Host::Visit visit_{site_.inside};
    console::AgentSession* session_ = nullptr;
};

TEST_F(Collection, ADownloadIsReportedOnceAlsoAfterTheDatabaseWasAway) {
    StartConsole();
    EnableCollection(false);
    session_ = &TakeControl(AddAgent(Store(), "gateway", Site::kGatewayInside));
    EXPECT_EQ(Stamps(), std::nullopt);
    PollOnce();
    ASSERT_NE(Stamps(), std::nullopt);
    PassWebAndMonitorTheInside();
    ASSERT_TRUE(TcpEchoes(site_.inside, kWeb, kDownload));
    Manager receiver = site_.quorvane.Connect(kConsoleKey);
    receiver.Ask(Request::LogIn, EncodeLoginBody(Role::StatisticsReceiver));
    ASSERT_TRUE(WaitFor([&] { return AgentHasCountedTheDownload(receiver); }));

    // With the stamps a few minutes back, any advance shows.
    const DateTime earlier = ToDateTime(SystemClock().Now() / 60 * 60 - 300);
    console::SaveAgentStatisticsTimes(Store(), session_->AgentId(), earlier);
    const std::filesystem::path database = TestDatabases::Folder() / "statist.mdb";
    const std::filesystem::path away = TestDatabases::Folder() / "away";
    std::filesystem::rename(database, away);
    EXPECT_EQ(Collect(), "Get connections error");
    EXPECT_EQ(Stamps(), earlier);
    Screenshot(Frame(), "statistics_error");
    std::filesystem::rename(away, database);

    for (int collection = 0; collection < 2; ++collection) {
        EXPECT_EQ(Collect(), "");
        EXPECT_NE(Stamps(), earlier);
        const QStringList row = OnlyRowOfReport();
        EXPECT_THAT(row.mid(0, 3), testing::ElementsAre("10.0.0.5", "192.0.2.9", "http"));
        EXPECT_GE(row.at(4).toUInt(), kDownload);
    }
}

// What a backup took is not collected again, also when the gateway's window was closed and opened in between.
TEST_F(Collection, ABackupsRowsAreNotCollectedAgain) {
    StartConsole();
    EnableCollection(false);
    const console::ObjectId agent = AddAgent(Store(), "gateway", Site::kGatewayInside);
    session_ = &TakeControl(agent);
    PollOnce();
    PassWebAndMonitorTheInside();
    Manager receiver = site_.quorvane.Connect(kConsoleKey);
    receiver.Ask(Request::LogIn, EncodeLoginBody(Role::StatisticsReceiver));
    ASSERT_TRUE(TcpEchoes(site_.inside, kWeb, kDownload));
    ASSERT_TRUE(WaitFor([&] { return AgentHasCountedTheDownload(receiver); }));
    const auto rows = [&] {
        return TheConsole().databases.statistics.Run({"SELECT BYTESRECV FROM hostdet"}, console::OnError::Show).rows;
    };
    console::SaveAgentStatisticsTimes(Store(), agent, ToDateTime(SystemClock().Now() / 60 * 60 - 300));
    ASSERT_EQ(Collect(), "");
    ASSERT_THAT(rows(), testing::SizeIs(1));
    const std::optional<DateTime> stamps = Stamps();

    const ScratchDir folder;
    RunCommand("Backup", [&](QDialog& dialog) {
        DriveDialog([&] { Click(dialog, "Backup now"); },
                    [&](QDialog& chooser) {
                        Find<QLineEdit>(chooser, "fileNameEdit").setText((folder / "old.").c_str());
                        Click(chooser, "Save");
                    });
        ASSERT_TRUE(WaitFor([&] { return Find(dialog, "Backup now").isEnabled(); }));
    });
    ASSERT_THAT(rows(), testing::IsEmpty());
    Frame().CloseAgentWindow(agent);
    ASSERT_TRUE(WaitFor([&] { return TheConsole().agents.FindSession(agent) == nullptr; }));
    messages_.WillAnswer(Answer::Yes);  // the agent may not have seen the window go yet
    Frame().OpenAgentWindow(agent);
    session_ = TheConsole().agents.FindSession(agent);
    ASSERT_TRUE(WaitFor([&] { return session_->IsConnected(); }));
    messages_.Take();
    EXPECT_EQ(Stamps(), stamps);

    constexpr uint32_t kLater = 3000;
    ASSERT_TRUE(TcpEchoes(site_.inside, kWeb, kLater));
    ASSERT_EQ(Collect(), "");
    const std::vector<odbc::Row> after = rows();
    ASSERT_THAT(after, testing::SizeIs(1)) << "only what crossed after the backup";
    EXPECT_LT(after[0].U32(0), kDownload);
}

}  // namespace
}  // namespace quorvane::test
