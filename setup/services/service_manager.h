#pragma once

#include <list>
#include <optional>

#include "platform/process.h"
#include "platform/services/service_channel.h"
#include "platform/wakeup.h"

namespace quorvane::setup {

// The pause before a child that ended unasked is started again. It doubles while the child keeps ending soon after
// its start, so that one that cannot run does not use up the machine or its log, and starts over once the child has
// run long enough to count as well.
class RestartPauses {
public:
    void Started();
    Milliseconds Next();

private:
    std::optional<Deadline> settled_;
    Milliseconds next_{};  // 0 before the first restart
};

// Runs the driver and the service as its children and answers for them. They end when it does. Either is started again
// when it ends unasked; the service is not when it was asked to stop or ended with exit code 0.
class ServiceManager {
public:
    ServiceManager(UniqueFd listener, const Wakeup& stop) : listener_(std::move(listener)), stop_(stop) {}

    // The driver first, unless it runs, then the service. 0, or an errno value.
    int Start();

    // Until the stop signal or the command to shut down.
    void Run();

private:
    void WaitForWork() const;
    void WatchChildren();
    bool Serve(int client);
    int Execute(ServiceCommand command, int client);
    bool IsService(int client) const;
    void TakeReport(const ServiceStatus& report);

    bool StartDriver();
    int StopService();
    void ScheduleRestart(RestartPauses& pauses, std::optional<Deadline>& restart, std::string_view reason);
    void RestartDriver();
    void RestartService();
    void EndChildren();

    UniqueFd listener_;
    const Wakeup& stop_;
    std::list<UniqueFd> clients_;
    std::optional<Process> driver_;
    RestartPauses driver_pauses_;
    std::optional<Deadline> driver_restart_;
    std::optional<Process> service_;
    RestartPauses service_pauses_;
    std::optional<Deadline> service_restart_;
    bool stop_asked_ = false;  // by a person, the uninstaller or the manager's own end
    ServiceStatus status_;
};

}  // namespace quorvane::setup
