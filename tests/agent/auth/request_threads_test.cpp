#include "agent/auth/request_threads.h"

#include <gmock/gmock.h>

namespace quorvane::agent {
namespace {

using testing::ElementsAre;

// Requests that each wait for their client until they are told to give way, or until the end.
class Waiting {
public:
    ~Waiting() {
        {
            const std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        threads.Join();
    }

    bool Start(uint32_t client, bool waits_for_client) {
        const int number = started_++;
        const auto work = [this, number] {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return ended_ || std::ranges::count(gave_way_, number) != 0; });
        };
        const auto give_way = [this, number] {
            {
                const std::lock_guard lock(mutex_);
                gave_way_.push_back(number);
            }
            changed_.notify_all();
        };
        return threads.Start(client, work, waits_for_client ? std::function<void()>(give_way) : nullptr);
    }

    std::vector<int> GaveWay() {
        const std::lock_guard lock(mutex_);
        return gave_way_;
    }

    RequestThreads threads;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> gave_way_;
    bool ended_ = false;
    int started_ = 0;
};

TEST(RequestThreads, TheRequestWaitingLongestGivesWayToANewOne) {
    Waiting requests;
    const uint32_t holder = 1;
    for (size_t i = 0; i < RequestThreads::kMostOfOneClient; ++i) ASSERT_TRUE(requests.Start(holder, true));
    // A client's places are its own: the holder's oldest gives way, nobody else's.
    ASSERT_TRUE(requests.Start(holder, true));
    EXPECT_THAT(requests.GaveWay(), ElementsAre(0));
    uint32_t client = holder;
    for (size_t held = RequestThreads::kMostOfOneClient; held < RequestThreads::kMostAtOnce; ++held) {
        if (held % RequestThreads::kMostOfOneClient == 0) ++client;
        ASSERT_TRUE(requests.Start(client, true));
    }
    EXPECT_THAT(requests.GaveWay(), ElementsAre(0));
    ASSERT_TRUE(requests.Start(client + 1, true));
    EXPECT_THAT(requests.GaveWay(), ElementsAre(0, 1));
}

TEST(RequestThreads, WorkThatWaitsForNobodyIsNeverCutShort) {
    Waiting requests;
    for (size_t i = 0; i < RequestThreads::kMostOfOneClient; ++i) ASSERT_TRUE(requests.Start(0, false));
    EXPECT_FALSE(requests.Start(0, true));
    for (uint32_t client = 1; client <= RequestThreads::kMostAtOnce - RequestThreads::kMostOfOneClient; ++client) {
        ASSERT_TRUE(requests.Start(client, false));
    }
    EXPECT_FALSE(requests.Start(RequestThreads::kMostAtOnce, true));
    EXPECT_THAT(requests.GaveWay(), testing::IsEmpty());
}

}  // namespace
}  // namespace quorvane::agent
