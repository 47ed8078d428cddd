#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "console/shell/address_objects.h"
#include "tests/support/objects/store_test.h"

namespace quorvane::console {
namespace {

using namespace test;

// A console killed in the middle of a save leaves the store as it was before that save or after it, never between.
class StoreCrash : public StoreTest {
protected:
    static constexpr int kCrashes = 40;
    static constexpr int kLongestDelayMs = 30;

    // In a child of its own, saves objects until it is killed: a host each time, and every third time it removes one.
    pid_t StartSaving(int round) {
        const pid_t child = fork();
        if (child != 0) return child;
        ObjectStore store(store_.Path());
        if (store.OpenObjectStore() != Result::Ok) _exit(1);
        for (uint32_t count = 1;; ++count) {
            AddHost(store, fmt::format("r{}h{}", round, count), count);
            if (count % 3 == 0) store.RemoveObject(store.GetFirstObjectOfType(ObjectType::Host));
        }
    }
};

TEST_F(StoreCrash, AKilledSaveLeavesAWholeStore) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_ms(0, kLongestDelayMs);
    size_t hosts_seen = 0;

    for (int round = 0; round < kCrashes && !HasFailure(); ++round) {
        SCOPED_TRACE(fmt::format("round {} (seed {})", round, seed));
        const pid_t child = StartSaving(round);
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself with " << status;

        // Every object that the table lists has a record that reads back as it was written.
        ObjectStore reread(store_.Path());
        ASSERT_EQ(reread.OpenObjectStore(), Result::Ok);
        const std::vector<ObjectEntry> hosts = reread.ListObjects(ObjectType::Host);
        hosts_seen += hosts.size();
        for (const ObjectEntry& entry : hosts) {
            const auto host = LoadObject<CHost>(reread, entry.id);
            ASSERT_TRUE(host) << entry.name;
            EXPECT_EQ(fmt::format("h{}", host->GetAddress()), entry.name.substr(entry.name.find('h')));
        }
    }
    EXPECT_GT(hosts_seen, 0U) << "no save was ever finished";
}

}  // namespace
}  // namespace quorvane::console
