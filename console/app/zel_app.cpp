#include "console/app/zel_app.h"

#include <fmt/format.h>

#include "console/shell/messages.h"
#include "platform/gui/application.h"
#include "platform/installation.h"
#include "platform/messages/message_box.h"
#include "platform/program_names.h"

namespace quorvane::console {

CZelApp::CZelApp() : instance_(DesktopFileDir() / "Zel32.lock") {}

CZelApp::StartUp CZelApp::InitInstance(std::string_view command_line) {
    if (!instance_.Claim()) return StartUp::OtherConsoleRaised;

    if (command_line == "-p") {
        pipe_trace_.emplace(ExecutableDir() / ProgramFileName(Program::TracePipe));
        WritePipeTrace("Manager started.");
    }
    SetTracingFromCommandLine(command_line);

    if (const Result result = store_.OpenObjectStore(); result != Result::Ok) {
        // The administrator must know which file to mend or move away.
        ShowError(fmt::format("{}\n{}", LoadErrorString(result), store_.Path().string()));
        return StartUp::Failed;
    }

    CCommunWnd& frame = console_.emplace(store_).frame;
    QObject::connect(&instance_, &gui::SingleInstance::RaiseRequested, &frame, [&frame] { gui::BringToFront(frame); });
    console_->Start();
    return StartUp::Running;
}

}  // namespace quorvane::console
