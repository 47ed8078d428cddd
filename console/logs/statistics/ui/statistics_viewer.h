#pragma once

#include <memory>

#include <QObject>

#include "console/logs/statistics/statistics_backup.h"
#include "console/logs/statistics/ui/criteria_dialog.h"
#include "console/logs/statistics/ui/report_dialog.h"

namespace quorvane::console {

// Leads from the question for the criteria to the report, and deletes itself when either is closed. Neither window
// blocks any other, so several reports can be open.
class CStatisticsViewerThread : public QObject {
public:
    CStatisticsViewerThread(ConsoleDatabases& databases, const StatisticsBackup& backup, QObject* parent)
        : QObject(parent), databases_(databases), backup_(backup) {}

    // `host` is the one to report on, or 0.
    void Run(uint32_t host);

private:
    void ShowReport();

    ConsoleDatabases& databases_;
    const StatisticsBackup& backup_;
    std::unique_ptr<CSelectionCriteriaDlg> criteria_;
    std::unique_ptr<CConnectionsReportDlg> report_;
};

}  // namespace quorvane::console
