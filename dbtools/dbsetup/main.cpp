#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <fmt/format.h>

#include "dbtools/dbsetup/command_line.h"
#include "dbtools/dbsetup/setup_dialog.h"
#include "platform/gui/application.h"
#include "platform/installation.h"

namespace quorvane::dbtools {
namespace {

constexpr int kUsageError = 2;

int RunSilently(const std::filesystem::path& folder) {
    const std::vector<std::string> drivers = odbc::ListDrivers();
    const SetupOutcome outcome = std::ranges::count(drivers, odbc::kSqliteDriver) == 0
                                     ? SetupOutcome{.message = kNoPreferredDriver}
                                     : SetUpInFolder(folder.empty() ? DesktopFileDir() : folder);
    if (outcome.cause) fmt::print(stderr, "{}: {}\n", outcome.cause->state, outcome.cause->message);
    fmt::print(stderr, "{}\n", outcome.message);
    return outcome.succeeded ? EXIT_SUCCESS : EXIT_FAILURE;
}

int Run(int argc, char** argv) {
    const std::optional<SetupOptions> options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        fmt::print(stderr, "Usage: Fenlodb [/s] [/p FOLDER]\n");
        return kUsageError;
    }
    DeleteInstallerFiles(options->folder);
    if (options->silent) return RunSilently(options->folder);

    const QApplication application(argc, argv);
    gui::SetUpApplication("Fenlodb", "database");
    CDataSourceSetupDlg dialog(options->folder);
    dialog.Run();
    return dialog.Failed() ? EXIT_FAILURE : EXIT_SUCCESS;
}

}  // namespace
}  // namespace quorvane::dbtools

int main(int argc, char** argv) {
    return quorvane::dbtools::Run(argc, argv);
}
