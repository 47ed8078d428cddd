#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <fmt/format.h>

#include "platform/gui/application.h"
#include "platform/messages/message_box.h"
#include "setup/remove/file_removal.h"
#include "setup/remove/ui/remove_dialog.h"

using namespace quorvane;

namespace {

constexpr std::string_view kNoConfirmation = "NoRemoveConfirmation";

int RemoveWithoutWindow(const std::vector<setup::RemovalStep>& steps) {
    bool all = true;
    for (const setup::RemovalStep& step : steps) {
        const bool completed = step.run();
        fmt::print("{}\n", step.OutcomeText(completed));
        std::fflush(stdout);
        all = all && completed;
    }
    fmt::print("{}\n", all ? setup::kRemovedText : setup::kNotRemovedText);
    return all ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<WorkPaths> paths = GetWorkPaths();
    if (!paths) return EXIT_SUCCESS;
    const std::optional<std::filesystem::path> install = setup::InstallDirectoryToRemove(paths->install);
    const std::string refusal = fmt::format(fmt::runtime(setup::kRefusedText), paths->install.string());
    if (install) paths->install = *install;
    const bool confirmed = argc == 2 && argv[1] == kNoConfirmation;
    // A session over the filtered card breaks in the middle of the removal, which must go on to give the card back.
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);

    if (!gui::HasDisplay()) {
        if (!install) {
            fmt::print(stderr, "{}\n", refusal);
            return EXIT_FAILURE;
        }
        if (confirmed) return RemoveWithoutWindow(setup::RemovalSteps(*paths));
        fmt::print(stderr, "There is no display to ask on. To remove Quorvane, run: {} {}\n", argv[0], kNoConfirmation);
        return EXIT_FAILURE;
    }
    const QApplication application(argc, argv);
    gui::SetUpApplication("Quorvane Uninstall");
    if (!install) {
        ShowError(refusal);
        return EXIT_FAILURE;
    }
    setup::RemoveDialog dialog(setup::RemovalSteps(*paths));
    if (confirmed) dialog.StartRemoval();
    dialog.Run();
    return dialog.Failed() ? EXIT_FAILURE : EXIT_SUCCESS;
}
