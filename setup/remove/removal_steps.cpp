#include "setup/remove/removal_steps.h"

#include <fmt/format.h>

#include "platform/net/takeover.h"
#include "setup/remove/file_removal.h"
#include "setup/remove/key_removal.h"

namespace quorvane::setup {
namespace {

// The keys remember the card's addresses and routes, so they stay unless the card has those back.
bool RestoreNetwork() {
    std::string problem;
    if (GiveCardBack(problem)) return RestoreBindings() && DeleteQuorvane();
    fmt::print(stderr, "{}\n", problem);
    return false;
}

RemovalStep Step(const std::string& text, std::function<bool()> run) {
    return {text, text, std::move(run)};
}

}  // namespace

std::vector<RemovalStep> RemovalSteps(const WorkPaths& paths) {
    return {
        Step("Deleting Quorvane applicalions...", [paths] { return DeleteQuorvaneEXE(paths.system); }),
        Step("Deleting Quorvane driver...", [paths] { return DeleteQuorvaneDriver(paths.drivers); }),
        Step("Deleting program files...", [paths] { return DeleteQuorvaneNonSystemFiles(paths.install); }),
        Step("Restoring bindings...", RestoreNetwork),
        {"Deleting ProgManGroup...", "Deleting ProgManGroup....", DeleteProgManGroup},
    };
}

}  // namespace quorvane::setup
