#include "dbtools/dbsetup/setup_dialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>

#include "console/logs/ui/records/database_error_box.h"
#include "dbtools/dbsetup/server_dialog.h"
#include "platform/messages/message_box.h"

namespace quorvane::dbtools {

CDataSourceSetupDlg::CDataSourceSetupDlg(std::filesystem::path folder)
    : Dialog("Quorvane database setup", "databases.md#database-setup", nullptr), folder_(std::move(folder)) {
    AddBanner("database", "Creates the databases for alerts, logs and statistics. Whatever they hold now is erased.");
    QLabel* label = gui::Label("ODBC &drivers list:");
    label->setBuddy(drivers_);
    Body().addLayout(gui::Column({label, drivers_, progress_}));
    progress_->hide();

    for (const std::string& driver : odbc::ListDrivers()) {
        drivers_->addItem(QString::fromStdString(driver));
        if (drivers_->count() == 1 || driver == odbc::kSqliteDriver) drivers_->setCurrentRow(drivers_->count() - 1);
    }
}

bool CDataSourceSetupDlg::OnOK() {
    if (drivers_->currentItem() == nullptr) return gui::Refuse(drivers_, "No ODBC driver is installed.");
    const std::string driver = drivers_->currentItem()->text().toStdString();
    const std::optional<SetupOutcome> outcome = driver == odbc::kSqliteDriver ? SetUpFiles() : SetUpServer(driver);
    progress_->hide();
    if (!outcome) return true;

    failed_ = !outcome->succeeded;
    if (outcome->cause) console::ShowDatabaseError(*outcome->cause);
    ShowMessage({outcome->message, failed_ ? MessageIcon::Stop : MessageIcon::Information});
    return true;
}

std::optional<SetupOutcome> CDataSourceSetupDlg::SetUpFiles() {
    if (folder_.empty()) {
        QFileDialog chooser(this, windowTitle(), {}, "Access database files (*.mdb)");
        chooser.setOption(QFileDialog::DontUseNativeDialog);
        chooser.setDefaultSuffix("mdb");
        chooser.selectFile("traps");
        if (chooser.exec() != Accepted) return std::nullopt;
        folder_ = std::filesystem::path(QFile::encodeName(chooser.selectedFiles().front()).toStdString()).parent_path();
    }
    ShowProgress();
    return SetUpInFolder(folder_);
}

std::optional<SetupOutcome> CDataSourceSetupDlg::SetUpServer(const std::string& driver) {
    ServerDialog server(driver, this);
    if (!server.Run()) return std::nullopt;
    ShowProgress();
    return SetUpOnServer(driver, server.Settings());
}

void CDataSourceSetupDlg::ShowProgress() {
    setEnabled(false);
    progress_->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    setEnabled(true);
}

}  // namespace quorvane::dbtools
