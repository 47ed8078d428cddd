#pragma once

#include "platform/services/service_control.h"

namespace quorvane::setup {

// Writes what the programs expect of an installation, apart from the driver's keys. Settings that exist are kept.
ServiceResult RegisterInstallation();

}  // namespace quorvane::setup
