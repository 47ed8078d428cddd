#pragma once

#include <functional>
#include <memory>

#include "console/app/zel_app.h"
#include "tests/support/database/test_databases.h"
#include "tests/support/gui/fixture.h"

namespace quorvane::test {

// Runs the whole console inside the test, on the test's own empty QUORVANE_HOME and SQLite databases.
class ConsoleTest : public GuiTest {
protected:
    // The start-up pictures are dismissed.
    void StartConsole();
    // By its Exit command, which saves the layout and the settings.
    void ExitConsole();
    // Without saving, as a crash does.
    void DropConsole() { app_.reset(); }

    console::Console& TheConsole() { return app_->GetConsole(); }
    console::CCommunWnd& Frame() { return TheConsole().frame; }
    console::ObjectStore& Store() { return TheConsole().store; }

    // Chooses a menu command and works the modal dialog that it opens.
    void RunCommand(const QString& command, const std::function<void(QDialog&)>& drive);

    // Opens the window of an agent that still has the default key, and logs in as its commander. From then on the
    // agent has kConsoleKey.
    static constexpr const char* kConsoleKey = "abcd1234";
    console::AgentSession& TakeControl(console::ObjectId agent);

private:
    TestDatabases databases_;
    std::unique_ptr<console::CZelApp> app_;
};

}  // namespace quorvane::test
