// Vek, the agent: it keeps the driver loaded with the policy and serves the managers.

#include <unistd.h>

#include <cstdlib>

#include <fmt/printf.h>

#include "agent/app/agent.h"
#include "agent/core/debug_text.h"
#include "common/install_directory.h"
#include "common/locks.h"
#include "common/tasks.h"
#include "common/trace.h"
#include "platform/keys.h"
#include "platform/text.h"

namespace quorvane::agent {
namespace {

constexpr Milliseconds kDriverCheckPeriod{500};
constexpr Milliseconds kStopTime{4500};
constexpr Milliseconds kStopStep{1500};

void PrintUsage() {
    fmt::printf("The usage is:\nQUORVANE [-H] [-D[<value>]]\n    Where:\n-H -- displays this message.\n");
    fmt::printf("-D -- starts the QUORVANE in debugging mode. Default value  is \"All\"\n");
    for (const std::string& line : DebugCategoryLines()) fmt::printf("%s\n", line);
    fmt::printf("\n");
}

// False when only the usage was asked for.
bool ApplySwitches(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) continue;
        const char letter = UpperCase(argument)[1];
        if (letter == 'H' || letter == '?') {
            PrintUsage();
            return false;
        }
        std::string_view value = std::string_view(argument).substr(2);
        if (letter == 'D') SetDebugMask(TakeLeadingNumber(value, kHexadecimal).value_or(UINT32_MAX));
    }
    return true;
}

int Fail(const ServiceHost& host, const std::string& text) {
    host.AddToMessageLog(text);
    fmt::printf("%s\n", text);
    return EXIT_FAILURE;
}

int Serve(ServiceHost& host, Agent& agent) {
    while (!host.WaitForStop(kDriverCheckPeriod)) {
        if (!agent.DriverHasGone()) continue;
        PrintInfo("The Quorvane driver has stopped.");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

void CountDown() {
    for (Milliseconds left = kStopTime; left > Milliseconds::zero(); left -= kStopStep) {
        PrintInfo(fmt::sprintf("The Quorvane processor is being stopped; %d msec left.", left.count()));
        ProcessSleep(kStopStep);
    }
}

int MainQuorvaneProcess(ServiceHost& host, const std::vector<std::string>& arguments) {
    if (!host.Report(ServiceState::StartPending, "MainQuorvaneProcess 1")) return EXIT_FAILURE;
    ScopedHandle print_lock;
    if (CreateCommonMutexSemaphore("sem32_PrintSem", print_lock.Out()) != CreateResult::Created) {
        return Fail(host, fmt::sprintf("Error %d creating print Semaphore.", fmt::underlying(CreateResult::Failed)));
    }
    SetPrintLock(print_lock.Get());

    std::string problem;
    const auto keys = LoadSharedKeys(problem);
    if (!keys) return Fail(host, problem);

    Agent agent(host, SystemClock(), keys->default_control_key);
    PrintInfo("=============================");
    PrintInfo(fmt::sprintf(" Internet Quorvane Processor   %s", VersionText()));
    if (!ApplySwitches(arguments)) return EXIT_SUCCESS;
    if (!agent.Start(STDIN_FILENO)) return EXIT_FAILURE;

    const int exit_code = Serve(host, agent);

    host.Report(ServiceState::StopPending, "MainQuorvaneProcess 14");
    agent.StopRunning();
    CountDown();
    agent.ShutDown();
    PrintInfo("The Quorvane processor completed.");
    return exit_code;
}

}  // namespace
}  // namespace quorvane::agent

int main(int argc, char** argv) {
    fmt::printf("\nQuorvane Agent is starting - please, wait a little ...\n\n");
    std::fflush(stdout);
    return quorvane::DemandSystemSupport({.semaphore_name = quorvane::kAgentSemaphoreName,
                                          .semaphore_title = "Main_Quorvane_Semaphore",
                                          .complaints = stdout,
                                          .body = quorvane::agent::MainQuorvaneProcess},
                                         {argv + 1, argv + argc});
}
