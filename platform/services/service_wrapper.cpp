#include "platform/services/service_wrapper.h"

#include <cerrno>
#include <cstdlib>

#include <fmt/printf.h>

#include "platform/installation.h"
#include "platform/services/service_control.h"
#include "platform/services/service_entry.h"
#include "platform/services/stop_signals.h"
#include "platform/system_log.h"
#include "platform/text.h"

namespace quorvane {
namespace {

constexpr uint32_t kStartWaitHint = 2000;

void LogWarning(std::string_view text) {
    WriteSystemLog(Severity::Warning, kServiceName, fmt::sprintf("%s error: %d. %s", kServiceName, errno, text));
}

bool IsSwitch(std::string_view argument, std::string_view name) {
    return (argument.starts_with('-') || argument.starts_with('/')) && EqualIgnoringCase(argument.substr(1), name);
}

int ExitCodeOf(const ServiceResult& result) {
    if (!result.ok) fmt::printf("%s\n", result.message);
    return result.ok ? EXIT_SUCCESS : EXIT_FAILURE;
}

int InstallThisProgram() {
    const std::filesystem::path program = ExecutablePath();
    if (!program.empty()) return ExitCodeOf(CmdInstallService(program));
    return ExitCodeOf({false, fmt::sprintf("Unable to install %s - %s", kServiceDisplayName, GetLastErrorText())});
}

// The manager knows its child by the process id, which the service's own children cannot inherit.
UniqueFd ConnectDispatcher() {
    UniqueFd manager = ConnectServiceManager();
    if (manager && AskServiceManager(manager.Get(), ServiceCommand::Dispatch)) return manager;
    // The controller starts the agent as its child, so this is how the agent runs every day: no warning.
    WriteSystemLog(Severity::Information, kServiceName, "StartServiceCtrlDispatcher failed. Running in console mode.");
    fmt::printf("Debugging %s.\n", kServiceDisplayName);
    return {};
}

}  // namespace

bool ServiceHost::ReportStatusToSCMgr(ServiceState state, uint32_t exit_code) {
    if (!manager_) return true;
    const bool pending = state == ServiceState::StartPending || state == ServiceState::StopPending;
    const ServiceStatus status{.state = state,
                               .exit_code = exit_code,
                               .checkpoint = pending ? ++checkpoint_ : 0,
                               .wait_hint = state == ServiceState::StartPending ? kStartWaitHint : 0};
    if (SendServiceMessage(manager_.Get(), {.command = ServiceCommand::Report, .status = status})) return true;
    AddToMessageLog("SetServiceStatus");
    return false;
}

void ServiceHost::AddToMessageLog(std::string_view text) const {
    if (manager_) LogWarning(text);
}

bool ServiceHost::Report(ServiceState state, std::string_view place) {
    if (ReportStatusToSCMgr(state)) return true;
    AddToMessageLog(fmt::sprintf("Error ReportStatusToSCMgr in %s", place));
    return false;
}

int DemandSystemSupport(const ServiceProgram& program, const std::vector<std::string>& arguments) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // These come before the one-instance test, since removing is mostly done to a service that runs.
    const std::string first = arguments.empty() ? "" : arguments.front();
    if (IsSwitch(first, "install")) return InstallThisProgram();
    if (IsSwitch(first, "remove")) return ExitCodeOf(CmdRemoveService());

    const auto stop = NamedSemaphore::Create(program.semaphore_name, 0, 1);
    if (!stop || stop->Existed()) {
        fmt::fprintf(program.complaints, "Error %d creating the %s.\n", EXIT_FAILURE, program.semaphore_title);
        return EXIT_FAILURE;
    }
    const StopSignals signals([&stop] { stop->Release(); });
    ServiceHost host(*stop, ConnectDispatcher());
    const int exit_code = program.body(host, arguments);
    host.ReportStatusToSCMgr(ServiceState::Stopped, static_cast<uint32_t>(exit_code));
    return exit_code;
}

}  // namespace quorvane
