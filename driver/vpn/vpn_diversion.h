#pragma once

#include "driver/core/backlog.h"
#include "driver/core/driver_state.h"
#include "driver/core/hooks.h"
#include "driver/core/ioctl.h"

namespace quorvane::driver {

// The driver enciphers nothing. It diverts to the agent the datagrams that a rule marked for encryption, and
// receives those that the agent has deciphered as if they came from the card.
class VpnDiversion : public FacilityHooks {
public:
    VpnDiversion(const DriverState& state, Backlog& backlog) : state_(state), backlog_(backlog) {}

    Verdict Inbound(Frame& frame) override;
    Verdict Outbound(Frame& frame) override;
    IoctlResult VpnIoctl(IoctlRequest& request);

    bool HasFrames() const { return !diverted_.Empty(); }

private:
    struct Diverted {
        VpnDescriptor descriptor;
        Bytes datagram;
    };

    bool CanTeachLinkHeader(const Frame& frame) const;
    bool ExchangeFrames(IoctlRequest& request);
    void Inject(ByteReader& records);

    const DriverState& state_;
    Backlog& backlog_;
    RecordQueue<Diverted, 70> diverted_;
    Bytes link_template_;  // the link header for injected datagrams; empty until a partner has been heard
};

}  // namespace quorvane::driver
