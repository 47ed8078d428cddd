#include "common/locks.h"

#include <csignal>
#include <future>

#include <gmock/gmock.h>

#include "common/pipes_and_files.h"
#include "platform/socket.h"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

TEST(NamedObjects, ExclusiveCreationFailsOnlyWhileTheNameIsHeld) {
    ScopedHandle first;
    ScopedHandle second;
    ASSERT_EQ(CreateCommonEventSemaphore("stop", first.Out()), CreateResult::Created);
    EXPECT_EQ(CreateCommonEventSemaphore("stop", second.Out()), CreateResult::Failed);
    EXPECT_FALSE(second);

    ASSERT_EQ(G_CreateCommonEventSemaphore("stop", second.Out()), CreateResult::Existed);
    auto waiter = std::async([&] { return WaitCommonEventSemaphore(first.Get(), kForever); });
    PostCommonEventSemaphore(second.Get());
    EXPECT_EQ(waiter.get(), kObtained);
    PostCommonEventSemaphore(second.Get());
    PostCommonEventSemaphore(second.Get());
    EXPECT_EQ(G_WaitCommonEventSemaphore(first.Get(), 0ms), WaitStatus::Signalled);
    EXPECT_EQ(G_WaitCommonEventSemaphore(first.Get(), 1ms), WaitStatus::TimedOut) << "it counts to 1 only";

    first.Close();
    second.Close();
    EXPECT_EQ(G_OpenSemaphore("stop"), kNoHandle);
    EXPECT_EQ(RequestSemaphoreOwnership(kNoHandle, kForever), kNotObtained);
}

TEST(NamedObjects, AKilledHolderLeavesNothingLocked) {
    ScopedHandle mutex;
    ASSERT_TRUE(CreateGreenMutex("file", mutex.Out()));
    const auto hold_and_die = [] {
        Handle semaphore = kNoHandle;
        Handle same_mutex = kNoHandle;
        if (CreateCommonEventSemaphore("instance", semaphore) == CreateResult::Created &&
            CreateGreenMutex("file", same_mutex) && RequestSemaphoreOwnership(same_mutex, kForever) == kObtained) {
            PostCommonEventSemaphore(semaphore);
            raise(SIGKILL);
        }
    };
    EXPECT_EXIT(hold_and_die(), testing::KilledBySignal(SIGKILL), "");

    ScopedHandle semaphore;
    EXPECT_EQ(CreateCommonEventSemaphore("instance", semaphore.Out()), CreateResult::Created);
    EXPECT_EQ(WaitCommonEventSemaphore(semaphore.Get(), 0ms), kNotObtained) << "the dead holder's count is gone";

    EXPECT_FALSE(MutexOwnership(mutex.Get(), kForever)) << "the first taker learns that it was abandoned";
    const MutexOwnership outer(mutex.Get(), 0ms);
    const MutexOwnership inner(mutex.Get(), 0ms);
    EXPECT_TRUE(outer && inner);
    EXPECT_EQ(std::async(std::launch::async, RequestSemaphoreOwnership, mutex.Get(), 1ms).get(), kNotObtained);
}

TEST(NamedPipe, ServesTheNextClientWhenOneLeaves) {
    constexpr std::string_view kName = R"(\\.\pipe\Alerts)";
    const ScopedHandle pipe(G_CreateNamedPipe(kName));
    EXPECT_FALSE(G_WriteFile(pipe.Get(), AsBytes("nobody")));
    for (const std::string_view message : {"first", "second"}) {
        const UniqueFd client = ConnectLocal(PipePath(kName), LocalKind::Messages);
        ASSERT_TRUE(G_WriteFile(pipe.Get(), AsBytes(message)));
        Bytes buffer(80);
        buffer.resize(ReceiveSome(client.Get(), buffer, kForever).size);
        EXPECT_EQ(AsText(buffer), message);
    }
}

}  // namespace
}  // namespace quorvane
