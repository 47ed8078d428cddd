#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/clock.h"
#include "platform/unique_fd.h"

// How the service manager is spoken to, by its clients and by the service that it has started.
namespace quorvane {

enum class ServiceState : uint32_t { Stopped, StartPending, Running, StopPending };

struct ServiceStatus {
    ServiceState state = ServiceState::Stopped;
    uint32_t exit_code = 0;
    uint32_t checkpoint = 0;  // grows while a start or stop makes progress
    uint32_t wait_hint = 0;   // milliseconds
};

enum class ServiceCommand : uint32_t {
    Status,
    Start,     // the driver, then the service
    Stop,      // the service alone: the driver keeps the card
    ShutDown,  // the service, the driver and the manager
    Dispatch,  // "I am the service": granted only to the very process that the manager started
    Report,    // the service's new status; the only command that gets no answer
};

// A command, or its answer.
struct ServiceMessage {
    ServiceCommand command = ServiceCommand::Status;
    int error = 0;  // an errno value
    ServiceStatus status;
    bool driver_running = false;
};

std::filesystem::path ServiceManagerSocket();
UniqueFd ConnectServiceManager();

bool SendServiceMessage(int socket, const ServiceMessage& message);
std::optional<ServiceMessage> ReceiveServiceMessage(int socket, Milliseconds limit);

// None, with the reason in errno, when the manager refuses or does not answer.
std::optional<ServiceMessage> AskServiceManager(int socket, ServiceCommand command);

}  // namespace quorvane
