#pragma once

#include "agent/firewall/firewall.h"

namespace quorvane::agent {

// One frame of the properties. Each kind is applied as soon as it is whole, and the end mark activates the strategy.
Answer LoadFwProperties(Firewall& firewall, RequestContext& request);

}  // namespace quorvane::agent
