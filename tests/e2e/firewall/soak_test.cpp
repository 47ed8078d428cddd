#include <algorithm>
#include <fstream>
#include <set>

#include <fmt/ranges.h>

#include "platform/text.h"
#include "tests/e2e/firewall/commanded_site.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;

// What a long-running program holds: what its descriptors lead to, and its threads by name.
struct Usage {
    std::multiset<std::string> descriptors;
    std::multiset<std::string> threads;
    size_t resident_kb = 0;
};

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

Usage UsageOf(pid_t process) {
    Usage usage;
    const fs::path proc = fs::path("/proc") / std::to_string(process);
    std::error_code gone;
    for (const auto& fd : fs::directory_iterator(proc / "fd")) {
        // Sockets and pipes differ by their numbers alone, which say nothing here.
        const std::string target = fs::read_symlink(fd.path(), gone).string();
        usage.descriptors.insert(target.substr(0, target.find(":[")));
    }
    for (const auto& task : fs::directory_iterator(proc / "task"))
        usage.threads.insert(FirstLine(task.path() / "comm"));
    std::ifstream status(proc / "status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) usage.resident_kb = std::stoul(line.substr(6));
    }
    return usage;
}

std::string Gained(const std::multiset<std::string>& before, const std::multiset<std::string>& after) {
    std::vector<std::string> gained;
    std::ranges::set_difference(after, before, std::back_inserter(gained));
    return fmt::format("{}", fmt::join(gained, ", "));
}

// Traffic, alerts, log reads and reinstallations, round after round for QUORVANE_SOAK_SECONDS (by default a short
// while): at the end driver and agent hold the descriptors and threads they held after the first round, and hardly
// more memory.
class Soak : public CommandedSite {
protected:
    static constexpr int kDefaultSeconds = 20;
    static constexpr size_t kMemoryLeewayKb = 4096;
#ifdef __SANITIZE_ADDRESS__
    // The address sanitizer holds freed memory back for a while, so resident sizes say nothing there.
    static constexpr bool kMemoryTells = false;
#else
    static constexpr bool kMemoryTells = true;
#endif
    static constexpr size_t kTransfer = 200'000;

    void SetUp() override {
        Start();
        watched.action |= kActionAlert | kActionLog;
    }

    static std::chrono::seconds Length() {
        return std::chrono::seconds(FromEnvironment("QUORVANE_SOAK_SECONDS", kDefaultSeconds));
    }

    void Round() {
        Install({Outwards(kWeb.port), watched});
        ASSERT_TRUE(TcpEchoes(inside, kWeb, kTransfer));
        ASSERT_TRUE(TcpEchoes(inside, {kOutside, kTelnet}));
        ASSERT_TRUE(TcpIsDropped(inside, {kOutside, kNeverPort}));
        AlertRecord alert;
        do alert = commander->NextAlert();
        while (alert.destination_port != kTelnet);
        commander->FetchLog();
        ++rounds;
    }

    std::pair<Usage, Usage> Now() {
        return {UsageOf(quorvane->Driver().Child().Id()), UsageOf(quorvane->Agent().Child().Id())};
    }

    static constexpr uint16_t kTelnet = 23;
    static constexpr uint16_t kNeverPort = 22;
    const EchoServer telnet{outside, kTelnet};
    AgentRule watched = Outwards(kTelnet);
    int rounds = 0;
};

TEST_F(Soak, HoldsNoMoreDescriptorsThreadsOrMemoryAtTheEnd) {
    // The first rounds fill the pools and caches that a program keeps for its life.
    for (int warming = 0; warming < 3; ++warming) Round();
    const auto [driver_before, agent_before] = Now();

    const auto end = std::chrono::steady_clock::now() + Length();
    while (std::chrono::steady_clock::now() < end && !HasFailure()) Round();
    const auto [driver_after, agent_after] = Now();

    RecordProperty("rounds", rounds);
    std::cout << "After " << rounds << " rounds: driver " << driver_after.resident_kb << " kB, agent "
              << agent_after.resident_kb << " kB resident\n";
    for (const auto& [before, after, name] :
         {std::tuple(driver_before, driver_after, "driver"), std::tuple(agent_before, agent_after, "agent")}) {
        EXPECT_LE(after.descriptors.size(), before.descriptors.size())
            << name << " gained descriptors to " << Gained(before.descriptors, after.descriptors);
        EXPECT_LE(after.threads.size(), before.threads.size())
            << name << " gained threads " << Gained(before.threads, after.threads);
        if (kMemoryTells) {
            EXPECT_LE(after.resident_kb, before.resident_kb + kMemoryLeewayKb) << name;
        }
    }
}

}  // namespace
}  // namespace quorvane::test
