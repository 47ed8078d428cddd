#pragma once

#include "platform/services/service_control.h"

namespace quorvane::setup {

// Has the installed set-up library make the controller the service, unless there is a service already.
ServiceResult InstallServiceThroughLibrary();

}  // namespace quorvane::setup
