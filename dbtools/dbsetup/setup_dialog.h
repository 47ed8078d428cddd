#pragma once

#include <filesystem>
#include <optional>

#include <QListWidget>

#include "dbtools/dbsetup/database_setup.h"
#include "platform/gui/dialog.h"

namespace quorvane::dbtools {

// Lets the administrator choose the driver, asks where the databases are to lie, and sets them up.
class CDataSourceSetupDlg : public gui::Dialog {
public:
    // An empty folder is asked for.
    explicit CDataSourceSetupDlg(std::filesystem::path folder);

    bool Failed() const { return failed_; }

protected:
    bool OnOK() override;

private:
    // None if the administrator cancels, which leaves the data sources as they are.
    std::optional<SetupOutcome> SetUpFiles();
    std::optional<SetupOutcome> SetUpServer(const std::string& driver);
    void ShowProgress();

    std::filesystem::path folder_;
    QListWidget* drivers_ = new QListWidget;
    QLabel* progress_ = gui::Label("Setup in progress. Please wait...");
    bool failed_ = false;
};

}  // namespace quorvane::dbtools
