#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "agent/auth/request_threads.h"
#include "agent/firewall/temp_rules.h"
#include "protocol/auth_plugin.h"

namespace quorvane::agent {

// The second leg of a log-in: the method's plug-in tries the user, and success opens the user's rules.
class TcpSessions {
public:
    TcpSessions(const AgentServices& agent, TempRules& rules) : agent_(agent), rules_(rules) {}

    // Takes over a connection whose opening header has been read. It does not wait.
    void StartAuthentTcp(UniqueFd socket, uint32_t peer);

    // Breaks off the sessions under way and waits for their threads.
    void Stop();

private:
    void AuthentTcpSession(int socket, uint32_t peer, std::atomic<bool>& challenged);
    void OpenRule(const AuthRequest& request, const AgentAuthRule& record);
    void RaiseAlert(AlertId id, const AuthRequest& request) const;

    const AgentServices agent_;
    TempRules& rules_;
    std::mutex mutex_;
    std::vector<std::weak_ptr<UniqueFd>> sockets_;
    RequestThreads threads_;
};

}  // namespace quorvane::agent
