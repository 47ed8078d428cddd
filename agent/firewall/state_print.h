#pragma once

#include "agent/firewall/firewall.h"

namespace quorvane::agent {

// The command "-s1".
void PrintFirewallState(Firewall& firewall);

}  // namespace quorvane::agent
