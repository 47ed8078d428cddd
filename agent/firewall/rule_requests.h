#pragma once

#include "agent/firewall/firewall.h"

// The requests that change what the firewall lets through.
namespace quorvane::agent {

Answer LoadOldFilter(Firewall& firewall, RequestContext& request);
Answer LoadComplexFilter(Firewall& firewall, RequestContext& request);
Answer LoadTempRules(Firewall& firewall, RequestContext& request);
Answer SetFirewallMode(Firewall& firewall, RequestContext& request);

}  // namespace quorvane::agent
