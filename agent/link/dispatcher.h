#pragma once

#include <map>
#include <vector>

#include "agent/core/agent_state.h"
#include "agent/core/request.h"

namespace quorvane::agent {

// Finds a request's handler and lets only the right roles reach it.
class Dispatcher {
public:
    explicit Dispatcher(const AgentState& state) : state_(state) {}

    // Only before the first session.
    void Add(const std::vector<RequestRoute>& routes);

    Answer DispatchManagerRequest(RequestContext& request) const;

private:
    const AgentState& state_;
    std::map<Request, RequestRoute> routes_;
};

}  // namespace quorvane::agent
