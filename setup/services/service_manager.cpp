#include "setup/services/service_manager.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fmt/format.h>

#include "platform/control_channel.h"
#include "platform/installation.h"
#include "platform/program_names.h"
#include "platform/services/service_entry.h"
#include "platform/socket.h"
#include "platform/system_log.h"
#include "platform/text.h"

namespace quorvane::setup {
namespace {

constexpr Milliseconds kDriverStartLimit{20000};
constexpr Milliseconds kDriverPollPeriod{10};
constexpr Milliseconds kDriverStopGrace{5000};
constexpr Milliseconds kServiceStopGrace{20000};  // longer than the controller waits for the agent
constexpr Milliseconds kFirstRestartPause{1000};
constexpr Milliseconds kLongestRestartPause{64000};
constexpr Milliseconds kSettledRun{60000};

void LogError(std::string_view text) {
    WriteSystemLog(Severity::Error, ProgramFileName(Program::ServiceManager), text);
}

std::optional<Process> StartChild(const std::filesystem::path& program) {
    return Process::Start(program, {}, {.parent_death_signal = SIGTERM});
}

}  // namespace

void RestartPauses::Started() {
    settled_.emplace(kSettledRun);
}

Milliseconds RestartPauses::Next() {
    const bool settled = settled_ && settled_->Passed();
    if (settled || next_ == Milliseconds::zero()) next_ = kFirstRestartPause;
    settled_.reset();
    const Milliseconds pause = next_;
    next_ = std::min(pause * 2, kLongestRestartPause);
    return pause;
}

int ServiceManager::Start() {
    if (service_) return status_.state == ServiceState::StopPending ? EBUSY : 0;
    service_restart_.reset();
    stop_asked_ = false;
    const auto program = InstalledServiceProgram();
    if (!program) return ENOENT;
    if (!driver_ && !StartDriver()) {
        LogError("The driver did not start.");
        return ENODEV;
    }
    service_ = StartChild(*program);
    if (!service_) return errno;
    service_pauses_.Started();
    status_ = {.state = ServiceState::StartPending};
    return 0;
}

bool ServiceManager::StartDriver() {
    driver_ = StartChild(ProgramDir() / ProgramFileName(Program::Driver));
    for (const Deadline deadline(kDriverStartLimit); driver_ && !deadline.Passed();) {
        if (driver_->Wait(kDriverPollPeriod)) break;
        if (ControlClient::Connect()) {
            driver_restart_.reset();
            driver_pauses_.Started();
            return true;
        }
    }
    if (driver_) driver_->Stop(kDriverStopGrace);
    driver_.reset();
    return false;
}

void ServiceManager::Run() {
    while (!stop_.IsSet()) {
        WaitForWork();
        WatchChildren();
        while (UniqueFd client = Accept(listener_.Get())) {
            if (PeerIsOwner(client.Get())) clients_.push_back(std::move(client));
        }
        clients_.remove_if([this](const UniqueFd& client) { return !Serve(client.Get()); });
    }
    EndChildren();
}

void ServiceManager::WaitForWork() const {
    std::vector<pollfd> watched;
    const auto watch = [&](int fd) { watched.push_back({.fd = fd, .events = POLLIN}); };
    watch(stop_.Fd());
    watch(listener_.Get());
    for (const UniqueFd& client : clients_) watch(client.Get());
    if (driver_) watch(driver_->Fd());
    if (service_) watch(service_->Fd());
    Milliseconds wait = kForever;
    for (const std::optional<Deadline>& restart : {driver_restart_, service_restart_}) {
        if (restart && (wait == kForever || restart->Left() < wait)) wait = restart->Left();
    }
    poll(watched.data(), watched.size(), static_cast<int>(wait.count()));
}

void ServiceManager::WatchChildren() {
    if (const auto exit_code = service_ ? service_->Wait(Milliseconds::zero()) : std::nullopt) {
        status_ = {.state = ServiceState::Stopped, .exit_code = static_cast<uint32_t>(*exit_code)};
        service_.reset();
        const std::string ending = fmt::format("The service ended with exit code {}", *exit_code);
        if (!std::exchange(stop_asked_, false) && *exit_code != 0) {
            ScheduleRestart(service_pauses_, service_restart_, ending);
        } else if (*exit_code != 0) {
            LogError(ending + ".");
        }
    }
    if (service_restart_ && service_restart_->Passed()) RestartService();
    if (const auto exit_code = driver_ ? driver_->Wait(Milliseconds::zero()) : std::nullopt) {
        driver_.reset();
        ScheduleRestart(driver_pauses_, driver_restart_, fmt::format("The driver ended with exit code {}", *exit_code));
    }
    if (driver_restart_ && driver_restart_->Passed()) RestartDriver();
}

// One line for each try: a card that is away would otherwise fill the log.
void ServiceManager::ScheduleRestart(RestartPauses& pauses, std::optional<Deadline>& restart, std::string_view reason) {
    const Milliseconds pause = pauses.Next();
    restart.emplace(pause);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(pause).count();
    LogError(fmt::format("{}; starting it again in {} second{}.", reason, seconds, seconds == 1 ? "" : "s"));
}

void ServiceManager::RestartDriver() {
    driver_restart_.reset();
    if (!StartDriver()) ScheduleRestart(driver_pauses_, driver_restart_, "The driver did not start");
}

void ServiceManager::RestartService() {
    service_restart_.reset();
    const int error = Start();
    // An entry that has gone with its program was removed, and nobody wants the service any more.
    if (error != 0 && InstalledServiceProgram()) {
        ScheduleRestart(service_pauses_, service_restart_, "The service cannot start - " + ErrorText(error));
    }
}

// False when the client has gone.
bool ServiceManager::Serve(int client) {
    const auto message = ReceiveServiceMessage(client, Milliseconds::zero());
    if (!message) return errno == ETIMEDOUT;
    if (message->command == ServiceCommand::Report) {
        if (IsService(client)) TakeReport(message->status);
        return true;
    }
    const int error = Execute(message->command, client);
    return SendServiceMessage(
        client, {.command = message->command, .error = error, .status = status_, .driver_running = bool(driver_)});
}

int ServiceManager::Execute(ServiceCommand command, int client) {
    switch (command) {
        case ServiceCommand::Status: return 0;
        case ServiceCommand::Start: return Start();
        case ServiceCommand::Stop: return StopService();
        case ServiceCommand::Dispatch: return IsService(client) ? 0 : EPERM;
        case ServiceCommand::ShutDown:
            EndChildren();
            stop_.Set();
            return 0;
        default: return EINVAL;
    }
}

bool ServiceManager::IsService(int client) const {
    ucred peer{};
    socklen_t size = sizeof peer;
    return service_ && getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid == service_->Id();
}

// The service counts as stopped only when its process has gone, and with it the names that it held.
void ServiceManager::TakeReport(const ServiceStatus& report) {
    const bool stopping = status_.state == ServiceState::StopPending || report.state == ServiceState::Stopped;
    const bool failed_start = status_.state == ServiceState::StartPending && report.state == ServiceState::Stopped;
    if (failed_start) return;
    status_ = report;
    if (stopping) status_.state = ServiceState::StopPending;
}

int ServiceManager::StopService() {
    if (!service_) return std::exchange(service_restart_, std::nullopt) ? 0 : ESRCH;
    stop_asked_ = true;
    service_->Signal(SIGTERM);
    status_.state = ServiceState::StopPending;
    return 0;
}

void ServiceManager::EndChildren() {
    if (service_) service_->Stop(kServiceStopGrace);
    if (driver_) driver_->Stop(kDriverStopGrace);
    service_.reset();
    driver_.reset();
    driver_restart_.reset();
    service_restart_.reset();
    status_ = {};
}

}  // namespace quorvane::setup
