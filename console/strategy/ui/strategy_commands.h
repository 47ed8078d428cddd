#pragma once

#include "console/strategy/ui/agent_access.h"

namespace quorvane::console {

class CCommunWnd;

// The agents of the main frame's windows.
AgentAccess AgentsOfFrame(CCommunWnd& frame, GetAgentWindows windows);

// Puts the list of firewall strategies into the main frame's menus.
void OfferStrategyLists(CCommunWnd& frame, const AgentAccess& agents);

}  // namespace quorvane::console
