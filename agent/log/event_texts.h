#pragma once

#include <string>

#include "protocol/alert_record.h"
#include "protocol/log_record.h"

namespace quorvane::agent {

// How the agent's trace words an event and an alert.
std::string LogEventText(const LogRecord& record);
std::string AlertText(const AlertRecord& alert);

}  // namespace quorvane::agent
