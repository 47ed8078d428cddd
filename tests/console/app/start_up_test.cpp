#include <csignal>
#include <fstream>

#include <QTest>

#include "console/app/zel_app.h"
#include "console/shell/ui/frame/splash.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "platform/process.h"
#include "tests/support/console/console_fixture.h"

namespace quorvane::console {
namespace {

using namespace test;
using namespace std::string_literals;
using StartUp = CZelApp::StartUp;

constexpr Milliseconds kPatience{30'000};

std::string Contents(const std::filesystem::path& file) {
    return std::string(AsText(ReadFile(file).value_or(Bytes())));
}

// The real program, which is killed if the test leaves it running.
class RunningConsole {
public:
    explicit RunningConsole(const std::filesystem::path& program = BinDir() / "Zel32",
                            const std::vector<std::string>& arguments = {})
        : process(
              Process::Start(program, arguments,
                             {.environment = {"LD_LIBRARY_PATH=" + BinDir().string()}, .parent_death_signal = SIGKILL})
                  .value()) {
        const gui::SingleInstance probe(DesktopFileDir() / "Zel32.lock");
        EXPECT_TRUE(WaitFor([&] { return probe.RaiseRunningCopy(); }));
    }
    ~RunningConsole() { process.Stop({}); }

    Process process;
};

using StartUpTest = ConsoleTest;

TEST_F(StartUpTest, ASecondConsoleOnlyRaisesTheFirst) {
    StartConsole();
    Frame().showMinimized();
    const std::string stored = Contents(ObjectStorePath());

    EXPECT_EQ(Process::Start(BinDir() / "Zel32").value().Wait(kPatience), 0);
    EXPECT_TRUE(WaitFor([&] { return !Frame().isMinimized(); }));
    EXPECT_EQ(Contents(ObjectStorePath()), stored);
}

TEST_F(StartUpTest, AKilledConsoleLeavesNoLockAndSigtermSaves) {
    {
        RunningConsole killed;
        killed.process.Signal(SIGKILL);
        EXPECT_EQ(killed.process.Wait(kPatience), 128 + SIGKILL);
    }
    EXPECT_THAT(Contents(ObjectStorePath()), testing::Not(testing::HasSubstr("main_window=")));

    RunningConsole next;
    EXPECT_EQ(next.process.Stop(kPatience), 0);
    EXPECT_THAT(Contents(ObjectStorePath()), testing::HasSubstr("main_window=0,"));
}

TEST_F(StartUpTest, ADamagedStoreIsReportedAndLeftAlone) {
    const std::string damaged = "[GlobalPropert0]\nwMaxObjIDVal=7\n";
    std::ofstream(ObjectStorePath()) << damaged;
    EXPECT_EQ(CZelApp().InitInstance({}), StartUp::Failed);
    EXPECT_THAT(messages_.Take(), testing::ElementsAre("Incorrect global property.\n" + ObjectStorePath().string()));
    EXPECT_EQ(Contents(ObjectStorePath()), damaged);
}

TEST_F(StartUpTest, TheTraceChildRunsOnlyForExactlyItsSwitch) {
    const ScratchDir folder;
    std::filesystem::copy(BinDir() / "Zel32", folder / "Zel32");
    std::ofstream(folder / "pipe") << "#!/bin/sh\ncat <&\"$1\" >\"$0.out\"\n";
    std::filesystem::permissions(folder / "pipe", std::filesystem::perms::owner_all);
    const auto trace_of = [&](const std::vector<std::string>& arguments) {
        EXPECT_EQ(RunningConsole(folder / "Zel32", arguments).process.Stop(kPatience), 0);
        return Contents(folder / "pipe.out");
    };

    EXPECT_EQ(trace_of({"-p", "more"}), "");
    EXPECT_EQ(trace_of({"-p"}), "\x10\0\0\0Manager started.\0\0\0\0"s);
    std::filesystem::remove(folder / "pipe");
    std::filesystem::remove(folder / "pipe.out");
    EXPECT_EQ(trace_of({"-p"}), "");
}

TEST_F(StartUpTest, TheStartUpPicturesGoAway) {
    StartConsole();
    const QPointer<QWidget> clicked = new CSplashDlg(&Frame());
    const QPointer<QWidget> left_alone = new CSplashDlg(&Frame());
    const QPointer<QWidget> clock = new CWaitDlg(&Frame());
    Screenshot(Frame(), "start_up");

    QTest::mouseClick(clicked, Qt::LeftButton);
    EXPECT_FALSE(clicked->isVisible());
    for (const QWidget* picture : {left_alone.get(), clock.get()}) picture->findChild<QTimer*>()->setInterval(1);
    EXPECT_TRUE(WaitFor([&] { return !clicked && !left_alone && !clock; }));
}

}  // namespace
}  // namespace quorvane::console
