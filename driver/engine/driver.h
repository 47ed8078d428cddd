#pragma once

#include "driver/arp/arp_processor.h"
#include "driver/core/frame_path.h"
#include "driver/engine/agent_pace.h"
#include "driver/firewall/firewall.h"
#include "driver/nat/nat.h"
#include "driver/vpn/vpn_diversion.h"
#include "platform/control_server.h"

namespace quorvane::driver {

// The driver without its sockets: frames, control requests and seconds go in, and frames come out at the sink. One
// thread does it all, so nothing is locked. It holds every table, some megabytes, and belongs on the heap.
class Driver : public ControlHandler {
public:
    Driver(FacilityMask installed, FrameSink& sink, const Clock& clock, Medium medium = Medium::Ethernet);

    void SetHostAddresses(HostAddresses host);

    // While this is false, frames should be left where they wait. It turns true when the agent reads its events, and
    // after AgentPace::kLongestWait at the latest.
    bool ReadyForFrame();

    void ProtocolReceive(ByteView frame);  // from the card
    void MacSend(ByteView frame);          // from TCP/IP
    void OneSecondTimer();

    Reply DeviceControlDispatch(uint32_t code, ByteView input, size_t output_length) override;
    bool HasQueued(DriverQueue queue) const override;

private:
    void FacilityInit();
    void PeriodicWork(uint32_t tick);
    IoctlResult IoctlDispatch(IoctlRequest& request);
    IoctlResult BaseIoctl(IoctlRequest& request);
    bool GetVersion(IoctlRequest& request);
    bool MayExamine();
    void RunBacklog();

    DriverState state_;
    Backlog backlog_;
    ArpProcessor arp_{state_};
    Firewall firewall_;
    Nat nat_{state_, backlog_};
    VpnDiversion vpn_{state_, backlog_};
    FramePath path_;
    AgentPace pace_;
    ByteWriter output_;
};

}  // namespace quorvane::driver
