#pragma once

#include "console/logs/statistics/statistics_backup.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

class CBackupDlg : public gui::Dialog {
public:
    CBackupDlg(StatisticsBackup& backup, ObjectStore& store, QWidget* parent);

protected:
    bool OnOK() override;

private:
    void BackUpNow();
    std::optional<std::filesystem::path> ChooseTarget(const std::filesystem::path& folder);
    void ShowState();

    StatisticsBackup& backup_;
    ObjectStore& store_;
    gui::NumberField* days_;
    QLabel* last_backup_;
    QPushButton* backup_button_ = AddButton("&Backup now", this, &CBackupDlg::BackUpNow);
};

}  // namespace quorvane::console
