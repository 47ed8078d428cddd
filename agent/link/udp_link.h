#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "agent/core/agent_facility.h"
#include "agent/link/receiver_table.h"
#include "platform/address.h"

namespace quorvane::agent {

// The agent's UDP port, which the driver lets pass: key exchange with partners, answers to authentication clients,
// and alerts.
class UdpLink {
public:
    // The VPN's debug switches.
    std::atomic<bool> trace_received = false;
    std::atomic<bool> trace_sent = false;

    explicit UdpLink(const AgentServices& agent) : agent_(agent) {}

    bool Start();
    void Stop();  // once the agent no longer runs; no receiver is called afterwards

    // Before the start: told whenever the link has moved to another port, and at the stop, when it holds none.
    void SetPortHandler(std::function<void()> handler) { port_moved_ = std::move(handler); }

    // For the datagrams with this control-message code. False when sixteen are registered.
    bool RegisterUdpReceiver(uint32_t code, ReceiverTable::Receiver receiver) {
        return receivers_.Register(code, std::move(receiver));
    }

    // Never waits: the socket's buffer is the queue. False when the link is down or the datagram was not taken.
    bool Qv_InsertToOut(ByteView datagram, Endpoint receiver);

private:
    void UDP_Communication();
    void FollowConfiguredPort();
    void Dispatch(ByteView datagram, Endpoint sender);

    const AgentServices agent_;
    std::mutex mutex_;
    UniqueFd socket_;    // replaced only by the link's thread, under the mutex
    uint16_t port_ = 0;  // the configured one that the link last followed
    std::function<void()> port_moved_;
    ReceiverTable receivers_;
    std::jthread thread_;
};

}  // namespace quorvane::agent
