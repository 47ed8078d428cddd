#include "tests/support/console/console_fixture.h"

#include <stdexcept>

#include "console/shell/ui/frame/splash.h"

namespace quorvane::test {

void ConsoleTest::StartConsole() {
    app_ = std::make_unique<console::CZelApp>();
    if (app_->InitInstance({}) != console::CZelApp::StartUp::Running)
        throw std::runtime_error("The console did not start.");
    delete Frame().findChild<console::CSplashDlg*>();
    delete Frame().findChild<console::CWaitDlg*>();
    Show(Frame());
}

void ConsoleTest::ExitConsole() {
    messages_.WillAnswer(Answer::Yes);
    Trigger(Frame(), "Exit");
    EXPECT_THAT(messages_.Take(), testing::ElementsAre("Are you sure you want to exit the Manager?"));
    DropConsole();
}

void ConsoleTest::RunCommand(const QString& command, const std::function<void(QDialog&)>& drive) {
    DriveDialog([&] { Trigger(Frame(), command); }, drive);
}

console::AgentSession& ConsoleTest::TakeControl(console::ObjectId agent) {
    Frame().SetControllingPassword("secret1");
    DriveDialog([&] { Frame().OpenAgentWindow(agent); },
                [](QDialog& key) {
                    for (const char* field : {"New key", "Confirm key"}) Type(key, field, kConsoleKey);
                    Click(key, "OK");
                });
    console::AgentSession& session = *TheConsole().agents.FindSession(agent);
    EXPECT_TRUE(WaitFor([&] { return session.IsConnected() && session.Settings().key == kConsoleKey; }));
    return session;
}

}  // namespace quorvane::test
