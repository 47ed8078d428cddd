#include "agent/link/dispatcher.h"

#include <new>

namespace quorvane::agent {

void Dispatcher::Add(const std::vector<RequestRoute>& routes) {
    for (const RequestRoute& route : routes) routes_.insert_or_assign(route.code, route);
}

Answer Dispatcher::DispatchManagerRequest(RequestContext& request) const {
    const auto found = routes_.find(request.code);
    if (found == routes_.end()) return Reply::UnknownCommand;
    const RequestRoute& route = found->second;
    if (!RoleAllows(request.role, route.role)) return Reply::PrivilegeTooLow;
    if (route.facility != Facility::Agent && !state_.AgentServes(route.facility)) return Reply::DriverAbsent;
    try {
        return route.handler(request);
    } catch (const std::bad_alloc&) {
        return Reply::NotEnoughMemory;
    }
}

}  // namespace quorvane::agent
