#pragma once

#include "agent/auth/tcp_sessions.h"
#include "agent/auth/udp_requests.h"
#include "agent/auth/user_list.h"
#include "agent/firewall/firewall_hooks.h"
#include "agent/link/manager_listener.h"

namespace quorvane::agent {

// User authentication: whoever proves a one-time password has that user's rules opened for their own address.
class Authentication : public AgentFacility {
public:
    Authentication(const AgentServices& agent, ManagerListener& listener, UdpLink& udp, TempRules& rules,
                   FirewallHooks& hooks);

    Facility Number() const override { return Facility::Authentication; }
    std::vector<RequestRoute> Routes() override;
    bool Start() override { return true; }  // it only acts on requests
    void Stop() override;

private:
    UserList users_;
    UdpRequests udp_requests_;
    TcpSessions tcp_sessions_;
};

}  // namespace quorvane::agent
