#pragma once

#include <vector>

#include "driver/core/driver_state.h"
#include "driver/core/hooks.h"
#include "driver/core/ioctl.h"
#include "protocol/arp_records.h"

namespace quorvane::driver {

// Lets this machine stand between a router and its network with neither reconfigured. A request for an address of
// the configured group is turned into one for this machine, and TCP/IP's reply is made to claim the asked address.
// The machine's own default gateway, a virtual address, is served by the real router.
class ArpProcessor : public ArpHooks {
public:
    explicit ArpProcessor(DriverState& state);

    bool ArpInbound(Frame& frame) override;
    bool ArpOutbound(Frame& frame) override;
    void ArpAgeing();
    IoctlResult ArpIoctl(IoctlRequest& request);

    bool HasLog() const { return log_.rewrites != 0; }

private:
    // A reply belongs to a request only by all of who asked and what TCP/IP was asked: another station may send
    // requests in a requester's hardware name.
    struct PendingRequest {
        uint32_t asked;
        MacAddress requester;
        uint32_t requester_address;
        uint32_t rewritten;  // the address that TCP/IP was asked for in its place
        uint32_t time;
    };

    bool ArpLookupRange(uint32_t address) const;
    bool TcpIpTakes(const Frame& frame) const;
    bool MaySend(uint32_t sender) const;
    void Remember(const PendingRequest& request);
    void ClaimAskedAddress(MutableByteView reply);
    void Rewrite(MutableByteView packet, ArpRewrite kind, Field<uint32_t> field, uint32_t address);
    void ArpLog(ByteView packet, ArpRewrite kind, uint32_t address);

    bool SetConfig(IoctlRequest& request);
    bool ReadFrames(IoctlRequest& request);

    DriverState& state_;
    ArpDriverConfig config_;
    ArpFrameLog log_;
    std::vector<PendingRequest> pending_;  // oldest first
};

}  // namespace quorvane::driver
