#include <random>
#include <thread>

#include <fmt/format.h>

#include "tests/e2e/firewall/commanded_site.h"

namespace quorvane::test {
namespace {

// Kills driver or agent at random moments, many of them in the middle of an installation, and watches the gateway.
// QUORVANE_CRASHES sets how many; the seed of every run is printed, so that a failure can be run again.
class Crashes : public CommandedSite {
protected:
    // Two strategies that open one port each, so that a mixture of them would open both; no strategy opens 22.
    static constexpr uint16_t kFirstPort = 80;
    static constexpr uint16_t kSecondPort = 23;
    static constexpr uint16_t kNeverPort = 22;
    static constexpr int kDefaultCrashes = 8;
    static constexpr std::chrono::milliseconds kLongestDelay{250};

    void SetUp() override {
        Start();
        properties.settings.params.default_action = kActionIgnore;
        Install({Outwards(kFirstPort)});
        ASSERT_EQ(Open(), std::vector<uint16_t>{kFirstPort});
    }

    // Sends a strategy, and gives up quietly when the agent goes away under it.
    void TryToInstall(uint16_t port) {
        try {
            SendStrategy({Outwards(port)});
        } catch (const std::exception&) {
        }
    }

    // The ports that the inside host reaches outside.
    std::vector<uint16_t> Open() {
        std::vector<uint16_t> open;
        for (const uint16_t port : {kFirstPort, kSecondPort, kNeverPort}) {
            if (!TcpIsDropped(inside, {kOutside, port})) open.push_back(port);
        }
        return open;
    }

    // What the agent says when it could not read what it saved.
    static bool ReadItsFiles(const std::string& said) {
        return said.find("Error reading FireWall saved configuration") == std::string::npos &&
               said.find("Error reading Main saved configuration") == std::string::npos;
    }

    const EchoServer telnet{outside, kSecondPort};
    const EchoServer ssh{outside, kNeverPort};
};

TEST_F(Crashes, NeverOpenMoreThanTheOldOrTheNewStrategyAndDamageNoFile) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_ms(0, static_cast<int>(kLongestDelay.count()));
    std::bernoulli_distribution driver_dies(0.5);
    uint16_t in_force = kFirstPort;

    const int crashes = FromEnvironment("QUORVANE_CRASHES", kDefaultCrashes);
    for (int crash = 0; crash < crashes && !HasFailure(); ++crash) {
        const bool driver = driver_dies(random);
        const auto delay = std::chrono::milliseconds(delay_ms(random));
        const uint16_t next = in_force == kFirstPort ? kSecondPort : kFirstPort;
        SCOPED_TRACE(fmt::format("crash {} of {} (seed {}): the {} died {} ms into installing port {} over port {}",
                                 crash + 1, crashes, seed, driver ? "driver" : "agent", delay.count(), next, in_force));

        std::jthread killer([&] {
            std::this_thread::sleep_for(delay);
            (driver ? quorvane->Driver() : quorvane->Agent()).Child().Signal(SIGKILL);
        });
        TryToInstall(next);
        killer.join();
        quorvane->Agent().Finish();  // with its driver gone, the agent ends by itself
        if (driver) quorvane->Driver().Finish();

        // While the gateway is down, a dead driver leaves the card shut, and a dead agent the rules in force.
        const std::vector<uint16_t> while_down = Open();
        if (driver) {
            EXPECT_THAT(while_down, testing::IsEmpty());
        }
        EXPECT_LE(while_down.size(), 1U);
        EXPECT_THAT(while_down, testing::Not(Contains(kNeverPort)));

        if (driver) quorvane->StartDriver();
        quorvane->StartAgent();
        EXPECT_TRUE(ReadItsFiles(quorvane->Agent().Output())) << quorvane->Agent().Output();
        commander = quorvane->Commander();

        // It comes back with one of the two strategies, whole.
        const std::vector<uint16_t> after = Open();
        EXPECT_THAT(after, testing::AnyOf(ElementsAre(in_force), ElementsAre(next)));
        if (after.size() == 1) in_force = after.front();
    }
}

}  // namespace
}  // namespace quorvane::test
