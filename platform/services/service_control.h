#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/services/service_channel.h"

// Installing, removing, starting and stopping the service, for the programs and the set-up tools.
namespace quorvane {

struct ServiceResult {
    bool ok = false;
    std::string message;
};

ServiceResult CmdInstallService(const std::filesystem::path& program);

// Stops the service if it runs, and deletes it even if it does not stop. The driver goes on.
ServiceResult CmdRemoveService();

// Starts the manager if need be, then driver and service, and waits until the service runs or has failed.
ServiceResult StartService();

// Waits until the service has ended. One that does not run counts as stopped; `found` tells whether there was one
// to stop, running or waiting for its restart.
ServiceResult StopService(bool* found = nullptr);

// Ends service, driver and manager, and waits for them. The card stays shut.
ServiceResult ShutDownServices();

// None when no manager runs, and then neither does the service.
std::optional<ServiceMessage> QueryService();

// Where a manager started by StartService, and all that it starts, print.
std::filesystem::path ServiceOutputFile();

// errno as "text (0xcode)".
std::string GetLastErrorText();

}  // namespace quorvane
