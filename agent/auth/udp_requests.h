#pragma once

#include "agent/auth/request_threads.h"
#include "agent/firewall/temp_rules.h"
#include "agent/link/udp_link.h"
#include "protocol/auth_plugin.h"
#include "protocol/fw_event.h"

namespace quorvane::agent {

// The first leg of a log-in, which tells a client where to connect, and the log-out. Callers never wait: each
// request runs on a thread of its own.
class UdpRequests {
public:
    UdpRequests(const AgentState& state, UdpLink& link, TempRules& rules) : state_(state), link_(link), rules_(rules) {}

    // For every frame that the firewall has examined.
    void CheckAuthentFrame(const FwEventRecord& event);

    // Invites a user whose access is about to end to log in again.
    void MakeAuthentRequest(const UserGrant& grant);

    void Stop() { threads_.Join(); }

private:
    void StartAuthentUdp(const AuthRequest& request);
    void AuthentUdpRequest(AuthRequest request);
    void LogOut(const AuthRequest& request);

    const AgentState& state_;
    UdpLink& link_;
    TempRules& rules_;
    RequestThreads threads_;
};

}  // namespace quorvane::agent
