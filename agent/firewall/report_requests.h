#pragma once

#include "agent/firewall/firewall.h"

// The requests that ask what the firewall has seen. A list that is asked for again under the same id is answered with
// its closing frame alone.
namespace quorvane::agent {

Answer ClearStatistics(Firewall& firewall, RequestContext& request);
Answer GetFwCounters(Firewall& firewall, RequestContext& request);
Answer GetStatistics(Firewall& firewall, RequestContext& request);
Answer GetActiveSessions(Firewall& firewall, RequestContext& request);
Answer GetConnections(Firewall& firewall, RequestContext& request);

}  // namespace quorvane::agent
