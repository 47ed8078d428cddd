#include <sys/signalfd.h>

#include <csignal>
#include <cstdlib>

#include <fmt/format.h>

#include "driver/app/adapter.h"
#include "driver/setup/registration.h"
#include "platform/net/net_error.h"
#include "platform/program_names.h"
#include "platform/system_log.h"

namespace quorvane::driver {
namespace {

constexpr std::string_view kName = ProgramFileName(Program::Driver);

UniqueFd CatchStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    UniqueFd fd(signalfd(-1, &signals, SFD_CLOEXEC));
    Require(fd && sigprocmask(SIG_BLOCK, &signals, nullptr) == 0, "catch the stop signals");
    return fd;
}

bool DriverEntry(std::string& problem) {
    const std::optional<DriverConfiguration> configuration = ReadDriverRegistry(problem);
    if (!configuration) return false;
    try {
        const UniqueFd stop = CatchStopSignals();
        Adapter adapter(*configuration);
        WriteSystemLog(Severity::Information, kName,
                       fmt::format("Filtering card {}, {}.", configuration->card_number, configuration->Interface()));
        adapter.Run(stop.Get());
        ShutCard(configuration->Interface());  // the machine's rules may have been flushed meanwhile
        WriteSystemLog(Severity::Information, kName, "Stopped. The card stays shut.");
        return true;
    } catch (const NetError& error) {
        problem = error.what();
        return false;
    }
}

bool Release(std::string& problem) {
    if (!ControlClient::Connect()) return GiveCardBack(problem);
    problem = "The driver is running. Stop it first.";
    return false;
}

int Main(const std::vector<std::string>& arguments) {
    std::string problem;
    if (arguments.empty()) {
        if (DriverEntry(problem)) return EXIT_SUCCESS;
        WriteSystemLog(Severity::Error, kName, problem);
    } else if (arguments.size() == 2 && arguments[0] == "install") {
        if (RegisterDriver(arguments[1], kAllFacilities, problem)) return EXIT_SUCCESS;
    } else if (arguments.size() == 1 && arguments[0] == "release") {
        if (Release(problem)) return EXIT_SUCCESS;
    } else {
        problem =
            "Give no argument to run the driver, \"install CARD\" to choose the card that it filters, or "
            "\"release\" to give the card back.";
    }
    fmt::print(stderr, "{}: {}\n", kName, problem);
    return EXIT_FAILURE;
}

}  // namespace
}  // namespace quorvane::driver

int main(int argc, char** argv) {
    return quorvane::driver::Main({argv + 1, argv + argc});
}
