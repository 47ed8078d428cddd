// QUORVANE, the service controller: it runs as the service, and starts and watches the agent.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/services/service_wrapper.h"
#include "setup/controller/agent_keeper.h"

namespace quorvane::setup {
namespace {

constexpr Milliseconds kWatchPeriod{1000};

int MainQuorvaneProcess(ServiceHost& host, const std::vector<std::string>& /*arguments*/) {
    AgentKeeper keeper(SystemClock());
    host.Report(ServiceState::StartPending, "MainQuorvaneProcess 2");
    if (!keeper.StartAgentProcess()) return EXIT_FAILURE;
    host.Report(ServiceState::Running, "MainQuorvaneProcess 13");

    while (!host.WaitForStop(kWatchPeriod)) keeper.Watch();

    host.Report(ServiceState::StopPending, "MainQuorvaneProcess 15");
    keeper.StopAgent();
    if (isatty(STDOUT_FILENO) != 0) std::putchar('\a');
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace quorvane::setup

int main(int argc, char** argv) {
    return quorvane::DemandSystemSupport({.semaphore_name = "_MAIN_DISPATCHER_SEMAPHORE_NAME_QUORVANE",
                                          .semaphore_title = "Main_Quorvane_Semaphore_Dispatcher",
                                          .complaints = stderr,
                                          .body = quorvane::setup::MainQuorvaneProcess},
                                         {argv + 1, argv + argc});
}
