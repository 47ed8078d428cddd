#pragma once

#include <vector>

#include "agent/core/request.h"
#include "agent/log/event_log.h"

namespace quorvane::agent {

// Fetching and clearing the event log.
std::vector<RequestRoute> LogRoutes(EventLog& log);

}  // namespace quorvane::agent
