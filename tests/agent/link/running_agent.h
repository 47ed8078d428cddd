#pragma once

#include <gmock/gmock.h>

#include "agent/app/agent.h"
#include "tests/support/installed/install_directory.h"
#include "tests/support/manager/manager.h"
#include "tests/support/manual_clock.h"

namespace quorvane::agent {

// The whole agent inside the test, on a host of its own, under a clock that the test moves. It has no driver, and
// none of its facilities is installed.
class RunningAgent : public testing::Test {
protected:
    static constexpr Endpoint kTcpPort{kLoopbackAddress, kDefaultAgentTcpPort};

    void SetUp() override { ASSERT_TRUE(agent.Start(-1)); }

    test::Manager Connect() { return {host, kTcpPort}; }

    test::Manager Session(Role role) {
        test::Manager manager = Connect();
        if (role == Role::Commander) {
            manager.LogInAsCommander();
        } else {
            EXPECT_EQ(manager.LogIn(role).code, role == Role::CommanderPretender ? Reply::NeedMore : Reply::Ok);
        }
        return manager;
    }

    const test::Host host;
    const test::Host::Visit visit{host};
    const std::filesystem::path directory = test::MakeInstallDirectory();
    test::ManualClock clock;
    const std::unique_ptr<NamedSemaphore> stop = NamedSemaphore::Create("", 0, 1);
    ServiceHost service{*stop, {}};
    UdpLink* udp = nullptr;
    Agent agent{service, clock, test::DefaultKey(), [this](const AgentServices& lent, const AgentPorts& ports) {
                    udp = &ports.udp;
                    return MakeFacilities(lent, ports);
                }};
    const AgentServices& services = agent.Services();
};

}  // namespace quorvane::agent
