#pragma once

#include <atomic>

#include "agent/firewall/strategy_installer.h"
#include "agent/link/udp_link.h"
#include "agent/vpn/bounded_queue.h"
#include "agent/vpn/key_ring.h"

namespace quorvane::agent {

// Runs the key exchange: between the key ring, the partners on the UDP link, and the crypto properties file.
class PartnerResolver {
public:
    PartnerResolver(const AgentServices& agent, UdpLink& udp, StrategyInstaller& installer, KeyRing& keys)
        : agent_(agent), udp_(udp), installer_(installer), keys_(keys) {}

    bool Listen();
    void RequestReload() { reload_ = true; }

    // The thread; it returns after Halt.
    void Cr_AgentResoluter();
    void Halt() { messages_.Close(); }

private:
    static constexpr size_t kMaxWaitingMessages = 100;

    void ReloadPartners();
    void Announce();
    void WriteBackDigests();

    const AgentServices agent_;
    UdpLink& udp_;
    StrategyInstaller& installer_;
    KeyRing& keys_;
    BoundedQueue<Bytes> messages_{kMaxWaitingMessages};
    std::atomic<bool> reload_ = true;
    Milliseconds next_announcement_{};
};

}  // namespace quorvane::agent
