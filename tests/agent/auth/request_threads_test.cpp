#include "agent/auth/request_threads.h"

#include <gmock/gmock.h>

namespace quorvane::agent {
namespace {

using testing::Contains;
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

    bool Start(uint32_t client, bool waits_for_client, bool gone_on = false) {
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
        return threads.Start(client, work, waits_for_client ? std::function<void()>(give_way) : nullptr,
                             [gone_on] { return gone_on; });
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

TEST(RequestThreads, AClientThatHasGoneOnGivesWayOnlyWhenNoOtherCan) {
    Waiting requests;
    ASSERT_TRUE(requests.Start(0, true, true));
    for (uint32_t client = 1; client < RequestThreads::kMostAtOnce; ++client) ASSERT_TRUE(requests.Start(client, true));
    for (uint32_t client = 1; client < RequestThreads::kMostAtOnce; ++client) {
        ASSERT_TRUE(requests.Start(RequestThreads::kMostAtOnce + client, true, true));
    }
    EXPECT_EQ(requests.GaveWay().size(), RequestThreads::kMostAtOnce - 1);
    EXPECT_THAT(requests.GaveWay(), testing::Not(Contains(0)));
    ASSERT_TRUE(requests.Start(2 * RequestThreads::kMostAtOnce, true));
    EXPECT_THAT(requests.GaveWay(), Contains(0)) << "once all have gone on, the oldest";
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
