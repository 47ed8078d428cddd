#include "console/logs/statistics/ui/statistics_viewer.h"

namespace quorvane::console {

void CStatisticsViewerThread::Run(uint32_t host) {
    criteria_ = std::make_unique<CSelectionCriteriaDlg>(InitialCriteria(GetCurrentLocalTime(), host), nullptr);
    connect(criteria_.get(), &QDialog::accepted, this, &CStatisticsViewerThread::ShowReport);
    connect(criteria_.get(), &QDialog::rejected, this, &QObject::deleteLater);
    criteria_->show();
}

void CStatisticsViewerThread::ShowReport() {
    report_ = std::make_unique<CConnectionsReportDlg>(databases_, criteria_->Criteria());
    connect(report_.get(), &QDialog::finished, this, &QObject::deleteLater);
    connect(&backup_, &StatisticsBackup::DatabaseEmptied, report_.get(), &CConnectionsReportDlg::OpenQuery);
    report_->show();
}

}  // namespace quorvane::console
