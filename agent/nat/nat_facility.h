#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "agent/nat/nat_installer.h"
#include "agent/nat/nat_trace.h"

namespace quorvane::agent {

// Network address translation is the driver's work. The agent gives it its strategy and reports what it does.
class NatFacility : public AgentFacility {
public:
    explicit NatFacility(const AgentServices& services) : services_(services) {}

    Facility Number() const override { return Facility::Nat; }
    std::vector<RequestRoute> Routes() override;

    bool Start() override;
    void LoadSavedStrategy() override { installer_.LoadSavedStrategy(); }
    void Stop() override { thread_ = {}; }
    void SaveConfiguration() override { installer_.SaveNatConfiguration(); }

    bool SetDebugFilter(std::string_view arguments) override;
    bool ShowState(std::string_view arguments) override;
    StrategyIdentity StrategyInForce() const override { return installer_.Current(); }

private:
    void NAT_FrameProcessor();
    void Report(const NatEventRecord& record);
    Answer ClearNatCounters(RequestContext& request);
    Answer GetNatCounters(RequestContext& request);

    const AgentServices services_;
    const DriverLink driver_{services_.driver, services_.state};
    NatInstaller installer_{services_, driver_};
    std::atomic<NatDebugFilter> filter_;

    std::mutex mutex_;
    NatEventBuffer last_read_;
    std::jthread thread_;
};

}  // namespace quorvane::agent
