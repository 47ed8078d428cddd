#include "console/logs/statistics/ui/backup_dialog.h"

#include <QFileDialog>
#include <fmt/format.h>

#include "console/logs/statistics/backup_record.h"
#include "platform/files.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr char kCaption[] = "Backup";
constexpr int kDaysLength = 4;

}  // namespace

CBackupDlg::CBackupDlg(StatisticsBackup& backup, ObjectStore& store, QWidget* parent)
    : Dialog("Connections report backup", "statistics.md#backup", parent), backup_(backup), store_(store) {
    AddBanner("database",
              "A backup moves the collected statistics into a file of their own and starts an empty database.");
    gui::Form& form = *AddForm();
    days_ = form.Add("&Keep connections for the last", new gui::NumberField(kDaysLength), "day(s)");
    days_->setText(gui::ToQString(LoadBackupDays(store)));
    last_backup_ = form.Add("Last backup was :", gui::Label());
    last_backup_->setObjectName("Last backup");
    connect(&backup, &StatisticsBackup::Finished, this, &CBackupDlg::ShowState);
    ShowState();
}

bool CBackupDlg::OnOK() {
    const std::string days = gui::ToLatin1(days_->text());
    if (days.empty()) return gui::Refuse(days_, "Please specify number of days between backups.", kCaption);
    if (!ParseBackupDays(days))
        return gui::Refuse(days_, "Please specify a value in range of 1 through 100.", kCaption);
    return SaveBackupDays(store_, days) == Result::Ok;
}

void CBackupDlg::BackUpNow() {
    const std::optional<std::filesystem::path> database = StatisticsBackup::DatabaseFile();
    if (!database) return StatisticsBackup::ShowFailure();
    if (const auto target = ChooseTarget(database->parent_path())) backup_.Start(*target);
    ShowState();
}

std::optional<std::filesystem::path> CBackupDlg::ChooseTarget(const std::filesystem::path& folder) {
    QFileDialog chooser(this, "Save As", QFile::decodeName(folder.c_str()), "*.db");
    // What is chosen is only the stem, so the question before overwriting is asked here, about the real file.
    chooser.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.selectFile(gui::ToQString(DefaultBackupStem(GetCurrentLocalTime())));
    if (chooser.exec() != Accepted) return std::nullopt;

    const auto target = BackupFileFor(QFile::encodeName(chooser.selectedFiles().front()).toStdString());
    if (FileExists(target) &&
        !AskYesNo(fmt::format("{} already exists.\nDo you want to replace it?", target.native()), kCaption))
        return std::nullopt;
    return target;
}

void CBackupDlg::ShowState() {
    last_backup_->setText(gui::ToQString(LastBackupText(store_)));
    backup_button_->setEnabled(!backup_.IsRunning());
}

}  // namespace quorvane::console
