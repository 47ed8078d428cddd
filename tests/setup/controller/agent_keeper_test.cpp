#include "setup/controller/agent_keeper.h"

#include <csignal>

#include <gmock/gmock.h>

#include "platform/files.h"
#include "platform/services/service_wrapper.h"
#include "tests/support/eventually.h"
#include "tests/support/installed/install_directory.h"
#include "tests/support/manual_clock.h"

namespace quorvane::setup {
namespace {

using namespace std::chrono_literals;
using test::Eventually;

// Notes its process id when it is ready, and its orderly stop.
constexpr std::string_view kAgent = R"(#!/bin/sh
trap 'touch "$0.saved"; exit' TERM
echo $$ > "$0.id"
while sleep 0.05; do :; done
)";

class AgentKeeperTest : public testing::Test {
protected:
    void InstallAgent() const {
        ASSERT_TRUE(ReplaceFile(directory / "Vek", AsBytes(kAgent)));
        std::filesystem::permissions(directory / "Vek", std::filesystem::perms::owner_all);
    }

    pid_t TakeAgentId() const {
        Bytes text;
        EXPECT_TRUE(Eventually([&] { return !(text = ReadFile(directory / "Vek.id").value_or(Bytes())).empty(); }));
        RemoveFile(directory / "Vek.id");
        return std::stoi(std::string(AsText(text)));
    }

    const std::filesystem::path directory = test::MakeInstallDirectory();
    test::ManualClock clock;
    AgentKeeper keeper{clock};
};

TEST_F(AgentKeeperTest, AKilledAgentIsBackAtTheNextCheckAndIsStoppedInOrder) {
    InstallAgent();
    ASSERT_TRUE(keeper.StartAgentProcess());
    const pid_t first = TakeAgentId();
    kill(first, SIGKILL);
    clock.Advance(19s);
    EXPECT_TRUE(Eventually([&] {
        keeper.Watch();
        return kill(first, 0) != 0;
    })) << "it is not reaped";
    EXPECT_FALSE(FileExists(directory / "Vek.id"));

    clock.Advance(1s);
    keeper.Watch();
    EXPECT_NE(TakeAgentId(), first);
    keeper.StopAgent();
    EXPECT_TRUE(FileExists(directory / "Vek.saved"));
}

TEST_F(AgentKeeperTest, NothingIsStartedWithoutAProgramOrBesideAnotherAgent) {
    EXPECT_FALSE(keeper.StartAgentProcess());
    InstallAgent();
    const auto started_by_hand = NamedSemaphore::Create(kAgentSemaphoreName, 0, 1);
    EXPECT_FALSE(keeper.StartAgentProcess());
}

}  // namespace
}  // namespace quorvane::setup
