#include "agent/auth/authentication.h"

namespace quorvane::agent {

Authentication::Authentication(const AgentServices& agent, ManagerListener& listener, UdpLink& udp, TempRules& rules,
                               FirewallHooks& hooks)
    : users_(agent.clock), udp_requests_(agent.state, udp, rules), tcp_sessions_(agent, rules) {
    listener.SetClientHandler(std::bind_front(&TcpSessions::StartAuthentTcp, &tcp_sessions_));
    hooks.frame_seen = std::bind_front(&UdpRequests::CheckAuthentFrame, &udp_requests_);
    hooks.user_rule_ending = std::bind_front(&UdpRequests::MakeAuthentRequest, &udp_requests_);
    hooks.strategy_stored = std::bind_front(&UserList::ExpectList, &users_);
    hooks.activation_ended = [this, earlier = std::move(hooks.activation_ended)](bool in_force) {
        earlier(in_force);
        if (in_force) users_.OnStrategyInForce();
    };
}

std::vector<RequestRoute> Authentication::Routes() {
    return {{Request::LoadAuthFilter, Role::Commander, Facility::Firewall,
             std::bind_front(&UserList::LoadAuthenFilter, &users_)}};
}

void Authentication::Stop() {
    udp_requests_.Stop();
    tcp_sessions_.Stop();
}

}  // namespace quorvane::agent
