#pragma once

#include <filesystem>
#include <list>
#include <memory>

#include <QSocketNotifier>

#include "platform/process.h"

namespace quorvane::console {

// The lock that a running browser holds, and beside which it listens for requests to come to the top.
std::filesystem::path BrowserLockFile();

// The History button of both grids.
class BrowserLauncher {
public:
    // By default the browser that lies beside the running program.
    BrowserLauncher();
    explicit BrowserLauncher(std::filesystem::path program) : program_(std::move(program)) {}

    // Starts the browser. Once it has started one, a browser that is open is brought to the top instead.
    void ShowHistory(const char* browser_switch);

private:
    // Each is reaped as soon as it ends, so that a closed browser leaves no defunct process behind.
    struct Child {
        Process process;
        std::unique_ptr<QSocketNotifier> ended;
    };

    std::filesystem::path program_;
    bool started_ = false;
    std::shared_ptr<std::list<Child>> children_ = std::make_shared<std::list<Child>>();
};

}  // namespace quorvane::console
