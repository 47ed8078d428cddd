#include "console/logs/statistics/ui/statistics_windows.h"

#include "console/logs/statistics/table_upgrade.h"
#include "console/logs/statistics/ui/backup_dialog.h"
#include "console/logs/statistics/ui/settings_dialog.h"
#include "console/logs/statistics/ui/statistics_viewer.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr std::chrono::minutes kBackupCheckPeriod{10};

// Before the first collection: tables of an earlier release would store an entry more than once, or not at all.
void UpgradeTables(CODBCConnection& statistics) {
    if (!statistics.IsConnected()) return;
    std::optional<std::string> problem;
    statistics.RunTogether(
        [&](odbc::Connection& connection) {
            problem = UpgradeStatisticsTables(connection);
            return odbc::Result{};
        },
        OnError::Silent);
    if (problem) ShowError(*problem, "Statistics database");
}

}  // namespace

StatisticsWindows::StatisticsWindows(CCommunWnd& frame, AgentWindows& agents, StatisticsServices services)
    : services_(services), backup_(services.databases.statistics, frame.Store(), services.clock) {
    UpgradeTables(services.databases.statistics);
    frame.Offer(MenuCommand::ShowStatistics, [this] { ShowStatistics(kAnyAddress); });
    frame.Offer(MenuCommand::StatisticsSettings, [&frame] { CStatisticsSettingsDlg(frame.Settings(), &frame).Run(); });
    frame.Offer(MenuCommand::BackupStatistics, [this, &frame] { CBackupDlg(backup_, frame.Store(), &frame).Run(); });

    connect(&agents, &AgentWindows::ReportRequested, this, &StatisticsWindows::ShowStatistics);
    connect(&agents, &AgentWindows::SessionOpened, this,
            [this](AgentSession& session) { new CollectionSchedule(session, services_); });

    connect(&backup_check_, &QTimer::timeout, &backup_, &StatisticsBackup::RunIfDue);
    backup_check_.start(kBackupCheckPeriod);
}

void StatisticsWindows::ShowStatistics(uint32_t host) {
    (new CStatisticsViewerThread(services_.databases, backup_, this))->Run(host);
}

}  // namespace quorvane::console
