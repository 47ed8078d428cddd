#include "platform/services/service_control.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include <fmt/printf.h>

#include "platform/installation.h"
#include "platform/process.h"
#include "platform/program_names.h"
#include "platform/services/service_entry.h"
#include "platform/text.h"
#include "platform/wakeup.h"

namespace quorvane {
namespace {

constexpr Milliseconds kPollPeriod{20};
constexpr Milliseconds kPendingLimit{30000};

ServiceResult Failed(std::string_view call, std::string_view line_end = "") {
    return {false, fmt::sprintf("%s failed - %s%s", call, GetLastErrorText(), line_end)};
}

// The status once it is no longer `pending`, or when waiting has lasted too long.
ServiceStatus WaitWhile(ServiceState pending) {
    const Deadline deadline(kPendingLimit);
    while (true) {
        const ServiceStatus status = QueryService().value_or(ServiceMessage{}).status;
        if (status.state != pending || deadline.Passed()) return status;
        std::this_thread::sleep_for(kPollPeriod);
    }
}

UniqueFd StartManager() {
    const UniqueFd input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    const UniqueFd output(open(ServiceOutputFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600));
    if (!input || !output) return {};
    auto manager = Process::Start(ProgramDir() / ProgramFileName(Program::ServiceManager), {"manage"},
                                  {.input = input.Get(), .output = output.Get(), .own_session = true});
    if (!manager) return {};
    for (const Deadline deadline(kPendingLimit); !deadline.Passed() && !manager->Wait(kPollPeriod);) {
        if (UniqueFd socket = ConnectServiceManager()) return socket;
    }
    return ConnectServiceManager();  // ours may have given way to one that another caller started
}

// A registry that does not exist yet is made by its first change.
bool MayChangeServices() {
    return access(RegistryDir().c_str(), W_OK) == 0 || errno == ENOENT;
}

}  // namespace

std::string GetLastErrorText() {
    const int error = errno;
    return fmt::sprintf("%s (0x%x)", ErrorText(error), error);
}

std::filesystem::path ServiceOutputFile() {
    return RunDir() / "services.out";
}

std::optional<ServiceMessage> QueryService() {
    const UniqueFd manager = ConnectServiceManager();
    return manager ? AskServiceManager(manager.Get(), ServiceCommand::Status) : std::nullopt;
}

ServiceResult CmdInstallService(const std::filesystem::path& program) {
    if (!MayChangeServices()) return Failed("OpenSCManager");
    if (!CreateServiceEntry(program)) return Failed("CreateService");
    return {.ok = true};
}

ServiceResult CmdRemoveService() {
    if (!MayChangeServices()) return Failed("OpenSCManager", "\n");
    if (!InstalledServiceProgram()) return Failed("OpenService", "\n");
    const ServiceResult stop = StopService();
    const ServiceResult deletion = DeleteServiceEntry()
                                       ? ServiceResult{true, fmt::sprintf("%s removed.", kServiceDisplayName)}
                                       : Failed("DeleteService");
    return {stop.ok && deletion.ok, stop.message + deletion.message};
}

ServiceResult StartService() {
    if (!InstalledServiceProgram()) return Failed("OpenService");
    UniqueFd manager = ConnectServiceManager();
    if (!manager) manager = StartManager();
    if (!manager) return Failed("OpenSCManager");
    if (!AskServiceManager(manager.Get(), ServiceCommand::Start)) return Failed("StartService");
    const ServiceStatus status = WaitWhile(ServiceState::StartPending);
    if (status.state == ServiceState::Running) return {true, fmt::sprintf("%s started.", kServiceDisplayName)};
    return {false, fmt::sprintf("%s failed to start (exit code %u).", kServiceDisplayName, status.exit_code)};
}

ServiceResult StopService(bool* found) {
    if (found != nullptr) *found = false;
    const UniqueFd manager = ConnectServiceManager();
    if (!manager && errno == EACCES) return Failed("OpenSCManager");
    if (!manager || !AskServiceManager(manager.Get(), ServiceCommand::Stop)) return {.ok = true};
    if (found != nullptr) *found = true;
    const bool stopped = WaitWhile(ServiceState::StopPending).state == ServiceState::Stopped;
    return {stopped, fmt::sprintf(stopped ? "%s stopped. " : "%s failed to stop. ", kServiceDisplayName)};
}

ServiceResult ShutDownServices() {
    const UniqueFd manager = ConnectServiceManager();
    if (!manager) return errno == EACCES ? Failed("OpenSCManager") : ServiceResult{.ok = true};
    // The manager answers once its children are gone, and the connection ends when it is gone itself.
    if (!AskServiceManager(manager.Get(), ServiceCommand::ShutDown)) return Failed("ControlService");
    WaitReadable(manager.Get(), kPendingLimit);
    return {.ok = true};
}

}  // namespace quorvane
