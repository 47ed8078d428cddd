#include "platform/process.h"

#include <csignal>

#include <gmock/gmock.h>

#include "platform/files.h"
#include "platform/socket.h"
#include "tests/support/scratch.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

TEST(Process, RunsOnePathWithItsArgumentsAsGiven) {
    const test::ScratchDir dir;
    std::filesystem::create_symlink("/bin/sh", dir / "a shell");
    auto child = Process::Start(dir / "a shell", {"-c", R"([ "$1$MORE" = 'x; y!' ] && exit 7)", "name", "x; y"},
                                {.environment = {"MORE=!"}});
    ASSERT_TRUE(child);
    EXPECT_EQ(child->Wait(kForever), 7);
    EXPECT_FALSE(child->Signal(SIGTERM));

    EXPECT_FALSE(Process::Start("sh")) << "PATH is not searched";
    EXPECT_EQ(errno, ENOENT);
}

TEST(Process, StopEndsAChild) {
    auto child = Process::Start("/bin/sleep", {"1000"});
    ASSERT_TRUE(child && child->Running());
    EXPECT_EQ(child->Stop(30s), 128 + SIGTERM);
}

TEST(LocalSocket, IsPrivateWorksInDeepFoldersAndReportsHowAWaitEnded) {
    const test::ScratchDir dir;
    const std::filesystem::path path = dir / std::string(150, 'd') / "socket";
    std::filesystem::create_directory(path.parent_path());
    const UniqueFd listener = ListenLocal(path);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0600));
    UniqueFd client = ConnectLocal(path);
    const UniqueFd server = Accept(listener.Get());
    ASSERT_TRUE(server && PeerIsOwner(server.Get()));

    Bytes buffer(4);
    const Wakeup stop;
    EXPECT_EQ(ReceiveExactly(server.Get(), buffer, 1ms, &stop), IoResult::TimedOut);
    stop.Set();
    EXPECT_EQ(ReceiveExactly(server.Get(), buffer, kForever, &stop), IoResult::Stopped);
    EXPECT_EQ(SendAll(client.Get(), AsBytes("ab"), kForever), IoResult::Done);
    client.Reset();
    EXPECT_EQ(ReceiveExactly(server.Get(), buffer, kForever), IoResult::Closed);
    EXPECT_EQ(SendAll(server.Get(), buffer, kForever), IoResult::Closed);
}

}  // namespace
}  // namespace quorvane
