#pragma once

#include "platform/gui/fields.h"

namespace quorvane::console {

// Holds the name of a new firewall or NAT strategy to eight characters, in capitals. The read-only name of a stored
// one is left as it is.
void LimitStrategyName(gui::TextField& name);

}  // namespace quorvane::console
