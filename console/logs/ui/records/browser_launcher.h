#pragma once

#include <filesystem>
#include <vector>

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
    std::filesystem::path program_;
    bool started_ = false;
    std::vector<Process> children_;
};

}  // namespace quorvane::console
