#include "console/logs/ui/records/browser_launcher.h"

#include "platform/gui/single_instance.h"
#include "platform/installation.h"
#include "platform/program_names.h"

namespace quorvane::console {

std::filesystem::path BrowserLockFile() {
    return DesktopFileDir() / "browser.lock";
}

BrowserLauncher::BrowserLauncher() : BrowserLauncher(ExecutableDir() / ProgramFileName(Program::Browser)) {}

void BrowserLauncher::ShowHistory(const char* browser_switch) {
    std::erase_if(children_, [](Process& child) { return !child.Running(); });
    if (started_ && gui::SingleInstance(BrowserLockFile()).RaiseRunningCopy()) return;
    std::optional<Process> browser = Process::Start(program_, {browser_switch});
    started_ = browser.has_value();
    if (browser) children_.push_back(std::move(*browser));
}

}  // namespace quorvane::console
