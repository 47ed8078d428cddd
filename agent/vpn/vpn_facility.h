#pragma once

#include <functional>
#include <thread>
#include <vector>

#include "agent/vpn/frame_pipeline.h"
#include "agent/vpn/partner_resolver.h"

namespace quorvane::agent {

// The VPN: it exchanges keys with the partner agents and carries to and from them what the encryption rules divert.
// The driver never lets such traffic out by itself, so whatever fails here, it is lost and not disclosed.
class VpnFacility : public AgentFacility {
public:
    VpnFacility(const AgentServices& agent, UdpLink& udp, StrategyInstaller& installer, FirewallHooks& hooks);
    ~VpnFacility() override { VpnFacility::Stop(); }

    Facility Number() const override { return Facility::Vpn; }
    std::vector<RequestRoute> Routes() override;
    bool Start() override;
    void Stop() override;
    bool SetDebugFilter(std::string_view arguments) override;

private:
    Answer LoadCryptProperties(RequestContext& request);
    bool StartProtocol50();
    bool CRYPT_FrameProcessor();
    bool StartThread(std::string_view failure, std::function<void()> work);
    void Halt();
    bool Fail(std::string_view reason);  // halts the VPN, raises the alert and gives false

    const AgentServices agent_;
    UdpLink& udp_;
    VpnTrace trace_{agent_.clock};
    KeyRing keys_{agent_.clock};
    SendAssociations send_{keys_, agent_.clock, trace_};
    ReceiveAssociations receive_{keys_, agent_.clock, trace_};
    Protocol50Link link_{trace_};
    FramePipeline pipeline_{agent_, trace_, link_, send_, receive_};
    PartnerResolver resolver_;
    std::vector<std::jthread> threads_;
};

}  // namespace quorvane::agent
