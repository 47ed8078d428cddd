// quorvane-services, the service manager and its command line.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "platform/installation.h"
#include "platform/named_objects.h"
#include "platform/program_names.h"
#include "platform/services/service_control.h"
#include "platform/services/service_entry.h"
#include "platform/services/stop_signals.h"
#include "platform/socket.h"
#include "platform/system_log.h"
#include "platform/text.h"
#include "setup/services/first_settings.h"
#include "setup/services/install_service.h"
#include "setup/services/service_manager.h"

namespace quorvane::setup {
namespace {

// Earlier releases let anyone read these.
void KeepFilesToOwner() {
    for (const std::filesystem::path& file : {RegistryFile(), SystemLogFile(), OldSystemLogFile()}) {
        std::error_code absent;
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     absent);
    }
}

ServiceResult RunManager(bool start_service) {
    auto only_one = NamedSemaphore::Create("quorvane-services", 0, 1);
    if (only_one && only_one->Existed()) return {false, "The service manager runs already."};
    KeepFilesToOwner();
    UniqueFd listener = only_one ? ListenLocal(ServiceManagerSocket(), LocalKind::Messages) : UniqueFd();
    if (!listener) return {false, "The service manager cannot start - " + GetLastErrorText()};

    const Wakeup stop;
    const StopSignals signals([&stop] { stop.Set(); });
    ServiceManager manager(std::move(listener), stop);
    if (const int error = start_service ? manager.Start() : 0) {
        return {false, "The service cannot start - " + ErrorText(error)};
    }
    manager.Run();
    only_one.reset();  // before the connections close: that tells a caller that it may start a new manager
    return {.ok = true};
}

// A command that finds nothing to act on says so, and which installation it looked at: it is no success.
ServiceResult NothingFound(std::string_view what) {
    return {false, fmt::format("{} in the installation at {}.", what, InstallRoot().string())};
}

ServiceResult Stop() {
    bool found = false;
    const ServiceResult result = StopService(&found);
    return result.ok && !found ? NothingFound("No service runs") : result;
}

// The entry of a copied installation names the program of the one it was copied from, which acts on that one's
// files: starting it would run the copy's driver under the other's agent.
ServiceResult Start() {
    const std::optional<std::filesystem::path> program = InstalledServiceProgram();
    if (!program) return NothingFound("No service is installed");
    std::error_code error;
    if (!std::filesystem::equivalent(program->parent_path(), ProgramDir(), error)) {
        return {false, fmt::format("The service's entry names {}, which is not in the installation at {}.",
                                   program->string(), InstallRoot().string())};
    }
    return StartService();
}

ServiceResult Status() {
    constexpr std::string_view kStateNames[] = {"stopped", "starting", "running", "stopping"};
    const ServiceMessage answer = QueryService().value_or(ServiceMessage{});
    const ServiceStatus& status = answer.status;
    std::string service(InstalledServiceProgram() ? kStateNames[fmt::underlying(status.state)] : "not installed");
    if (status.exit_code != 0) service += fmt::format(" (exit code {})", status.exit_code);
    fmt::print("driver: {}\nservice: {}\n", answer.driver_running ? "running" : "stopped", service);
    if (!InstalledServiceProgram()) return NothingFound("No service is installed");
    return {.ok = answer.driver_running && status.state == ServiceState::Running};
}

ServiceResult ListPrograms() {
    for (const ProgramFile& file : kProgramFiles) {
        if (file.delivered) fmt::print("{}\n", file.name);
    }
    return {.ok = true};
}

struct Command {
    std::string_view name;
    std::string_view help;
    ServiceResult (*run)();
};

constexpr Command kCommands[] = {
    {"start", "start the driver and the service", Start},
    {"stop", "stop the service; the driver keeps the card", Stop},
    {"status", "show both; the exit code is 0 only when both run", Status},
    {"shutdown", "stop the service, the driver and the manager; the card stays shut", ShutDownServices},
    {"register", "record the installation's directory and give it its first settings", RegisterInstallation},
    {"install", "make the controller the service", InstallServiceThroughLibrary},
    {"programs", "list the files that an installation consists of", ListPrograms},
    {"boot", "be the manager, in the foreground, and start the service", [] { return RunManager(true); }},
    {"manage", "be the manager, in the foreground, and wait for commands", [] { return RunManager(false); }},
};

int Main(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name != name) continue;
        const ServiceResult result = command.run();
        std::fflush(stdout);  // what a command printed comes before its outcome
        if (!result.message.empty()) fmt::print(result.ok ? stdout : stderr, "{}\n", Trim(result.message));
        return result.ok ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    fmt::print(stderr, "Usage: quorvane-services COMMAND\n");
    for (const Command& command : kCommands) fmt::print(stderr, "  {:<9} {}\n", command.name, command.help);
    return EXIT_FAILURE;
}

}  // namespace
}  // namespace quorvane::setup

int main(int argc, char** argv) {
    return quorvane::setup::Main(argc == 2 ? argv[1] : "");
}
