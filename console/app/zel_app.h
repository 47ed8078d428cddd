#pragma once

#include <optional>
#include <string_view>

#include "console/app/console.h"
#include "console/shell/object_store.h"
#include "console/shell/pipe_trace.h"
#include "platform/gui/single_instance.h"

namespace quorvane::console {

// Start-up and exit of the console. Exit is its destruction: the windows go first and the instance lock last.
class CZelApp {
public:
    enum class StartUp { Running, OtherConsoleRaised, Failed };

    CZelApp();

    // `command_line` is the arguments joined by blanks. A failure has been shown when this returns.
    StartUp InitInstance(std::string_view command_line);

    // Only while it is running.
    Console& GetConsole() { return *console_; }

private:
    gui::SingleInstance instance_;
    std::optional<PipeTrace> pipe_trace_;
    ObjectStore store_;
    std::optional<Console> console_;
};

}  // namespace quorvane::console
