#include "console/logs/statistics/ui/statistics_windows.h"

#include "console/logs/statistics/ui/backup_dialog.h"
#include "console/logs/statistics/ui/settings_dialog.h"
#include "console/logs/statistics/ui/statistics_viewer.h"

namespace quorvane::console {
namespace {

constexpr std::chrono::minutes kBackupCheckPeriod{10};

}  // namespace

StatisticsWindows::StatisticsWindows(CCommunWnd& frame, AgentWindows& agents, StatisticsServices services)
    : services_(services), backup_(services.databases.statistics, frame.Store(), services.clock) {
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
