#pragma once

#include "driver/core/driver_state.h"
#include "protocol/fw_event.h"

namespace quorvane::driver {

// Sets or clears the mark that takes a frame past all rules, so that no strategy can lock the administrator out.
// Only the end of the conversation that is on this machine counts: the other end's port is anybody's choice.
void MarkAgentTraffic(const DriverState& state, FrameInfo& info);

}  // namespace quorvane::driver
