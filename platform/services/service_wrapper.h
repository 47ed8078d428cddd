#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/named_objects.h"
#include "platform/services/service_channel.h"

namespace quorvane {

// Held by the agent for as long as it runs; releasing it stops the agent.
constexpr std::string_view kAgentSemaphoreName = "sem32_QuorvSem";

// What a service body has of the system that runs it. Without a manager the program is in debug mode.
class ServiceHost {
public:
    ServiceHost(NamedSemaphore& stop, UniqueFd manager) : stop_(stop), manager_(std::move(manager)) {}

    // From any thread or signal handler.
    void ServiceStop() { stop_.Release(); }
    bool WaitForStop(Milliseconds limit) { return stop_.Wait(limit) != WaitResult::TimedOut; }

    // Both do nothing in debug mode.
    bool ReportStatusToSCMgr(ServiceState state, uint32_t exit_code = 0);
    void AddToMessageLog(std::string_view text) const;

    // Reports the state; a failure is logged with `place`, such as "ShutDown 30".
    bool Report(ServiceState state, std::string_view place);

private:
    NamedSemaphore& stop_;
    UniqueFd manager_;
    uint32_t checkpoint_ = 0;
};

struct ServiceProgram {
    // The stop signal, which also keeps a second copy of the program from running.
    std::string_view semaphore_name;
    // How the program says that it could not make the semaphore.
    std::string_view semaphore_title;
    std::FILE* complaints;
    // Returns the exit code.
    std::function<int(ServiceHost&, const std::vector<std::string>& arguments)> body;
};

// Installs or removes the service for "-install" and "-remove". Otherwise runs the body: as the service if the
// manager started this process, else in debug mode. Returns the exit code.
int DemandSystemSupport(const ServiceProgram& program, const std::vector<std::string>& arguments);

}  // namespace quorvane
