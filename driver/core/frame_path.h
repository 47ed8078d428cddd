#pragma once

#include <vector>

#include "driver/core/backlog.h"
#include "driver/core/driver_state.h"
#include "driver/core/fragment_ports.h"
#include "driver/core/hooks.h"

namespace quorvane::driver {

// Where frames leave the driver. The bytes are valid during the call only.
class FrameSink {
public:
    virtual ~FrameSink() = default;

    virtual void IndicateUp(ByteView frame) = 0;  // to TCP/IP
    virtual void SendDown(ByteView frame) = 0;    // to the card
};

// The two chains. Outbound a frame meets the facilities in the order of their numbers, inbound in reverse, so the
// firewall always sees local addresses and plain text.
class FramePath {
public:
    FramePath(const DriverState& state, ArpHooks& arp, FrameSink& sink);

    // In the order of the facilities' numbers. One that the installation does not need is left out.
    void Attach(Facility facility, FacilityHooks& hooks);

    // Runs a copy of the frame through its chain and hands it to the sink if it passes.
    void Run(ChainEntry entry, ByteView bytes);

private:
    struct Link {
        Facility facility;
        FacilityHooks* hooks;
    };

    bool Passes(ChainEntry entry, Frame& frame);
    bool RunInboundChain(Facility start, Frame& frame);
    bool RunOutboundChain(Facility start, Frame& frame);
    uint8_t NextTag();

    const DriverState& state_;
    ArpHooks& arp_;
    FrameSink& sink_;
    std::vector<Link> chain_;
    FragmentPortCache fragment_ports_;
    uint8_t last_tag_ = 0;
    Bytes copy_;
};

}  // namespace quorvane::driver
