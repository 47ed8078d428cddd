#pragma once

#include <list>
#include <optional>

#include "platform/process.h"
#include "platform/services/service_channel.h"
#include "platform/wakeup.h"

namespace quorvane::setup {

// Runs the driver and the service as its children and answers for them. They end when it does.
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
    void EndChildren();

    UniqueFd listener_;
    const Wakeup& stop_;
    std::list<UniqueFd> clients_;
    std::optional<Process> driver_;
    std::optional<Deadline> driver_restart_;
    std::optional<Process> service_;
    ServiceStatus status_;
};

}  // namespace quorvane::setup
