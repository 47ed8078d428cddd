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
    if (started_ && gui::SingleInstance(BrowserLockFile()).RaiseRunningCopy()) return;
    std::optional<Process> browser = Process::Start(program_, {browser_switch});
    started_ = browser.has_value();
    if (!browser) return;
    Child& child = children_->emplace_back(std::move(*browser), nullptr);
    child.ended = std::make_unique<QSocketNotifier>(child.process.Fd(), QSocketNotifier::Read);
    QObject::connect(child.ended.get(), &QSocketNotifier::activated, child.ended.get(),
                     [children = std::weak_ptr(children_), place = std::prev(children_->end())] {
                         place->ended.release()->deleteLater();  // it is the sender
                         place->process.Wait(Milliseconds::zero());
                         if (const auto list = children.lock()) list->erase(place);
                     });
}

}  // namespace quorvane::console
