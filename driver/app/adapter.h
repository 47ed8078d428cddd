#pragma once

#include <memory>

#include "driver/app/edge.h"
#include "driver/engine/driver.h"
#include "driver/setup/driver_registry.h"
#include "platform/net/netlink.h"
#include "platform/net/network_watch.h"
#include "platform/net/takeover.h"

namespace quorvane::driver {

// The driver at work on a real card. One loop serves frames, control requests and the one-second tick.
// Its functions throw NetError.
class Adapter : private FrameSink {
public:
    // The tables first, then the card and the TAP, and last the control device: a client that can connect finds all
    // in place.
    explicit Adapter(const DriverConfiguration& configuration);

    // Until `stop_fd` is readable.
    void Run(int stop_fd);

private:
    void IndicateUp(ByteView frame) override { upper_.Put(frame); }
    void SendDown(ByteView frame) override { lower_.Put(frame); }

    void CreateControlDevice();
    Milliseconds LongestSleep(bool ready) const;
    void Relay(Edge& from, bool readable, void (Driver::*examine)(ByteView));
    void Tick();
    void FollowNetwork();

    const Clock& clock_ = SystemClock();
    std::string card_name_;
    std::unique_ptr<Driver> driver_;
    TakenCard taken_;
    Edge lower_{*taken_.card};
    Edge upper_{*taken_.tap};
    NetworkWatch watch_;
    Netlink netlink_;
    std::unique_ptr<ControlServer> control_;
    Milliseconds next_tick_;
};

}  // namespace quorvane::driver
