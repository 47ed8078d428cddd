#pragma once

#include <string_view>

#include "agent/link/session_trace.h"

namespace quorvane::agent {

// The command "-f0:<session>.<mode>": whose requests and replies are traced.
void SetManagerPrintFilter(SessionTrace& trace, std::string_view arguments);

}  // namespace quorvane::agent
