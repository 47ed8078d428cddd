#pragma once

#include <list>
#include <optional>

#include "platform/process.h"
#include "platform/services/service_channel.h"
#include "platform/wakeup.h"

namespace quorvane::setup {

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
    void ScheduleServiceRestart(std::string_view reason);
    void RestartService();
    void EndChildren();

    UniqueFd listener_;
    const Wakeup& stop_;
    std::list<UniqueFd> clients_;
    std::optional<Process> driver_;
    std::optional<Deadline> driver_restart_;
    std::optional<Process> service_;
    std::optional<Deadline> service_settled_;  // passed once the service has run long enough to count as well
    std::optional<Deadline> service_restart_;
    Milliseconds next_restart_pause_{};  // 0 before the first restart
    bool stop_asked_ = false;            // by a person, the uninstaller or the manager's own end
    ServiceStatus status_;
};

}  // namespace quorvane::setup
