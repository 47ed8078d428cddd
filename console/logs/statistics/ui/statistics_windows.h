#pragma once

#include <QObject>
#include <QTimer>

#include "console/agentlink/ui/agent_windows.h"
#include "console/logs/statistics/collection_schedule.h"
#include "console/logs/statistics/statistics_backup.h"
#include "console/shell/ui/frame/main_frame.h"

namespace quorvane::console {

// Gives the main frame its Statistics menu and every agent's window its collector, and runs the automatic backup.
class StatisticsWindows : public QObject {
public:
    StatisticsWindows(CCommunWnd& frame, AgentWindows& agents, StatisticsServices services);

private:
    void ShowStatistics(uint32_t host);

    const StatisticsServices services_;
    StatisticsBackup backup_;
    QTimer backup_check_;
};

}  // namespace quorvane::console
