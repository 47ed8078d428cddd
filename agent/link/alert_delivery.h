#pragma once

#include "agent/link/link_context.h"
#include "agent/link/udp_link.h"
#include "agent/log/alert_pipe.h"

namespace quorvane::agent {

// Takes each alert to the UDP receivers, the managers and the alert pipe. It runs on the alert sender's thread.
class AlertDelivery {
public:
    AlertDelivery(LinkContext& link, UdpLink& udp, AlertPipe& pipe) : link_(link), udp_(udp), pipe_(pipe) {}

    void operator()(const AlertRecord& alert);

private:
    void SendAlertToReceivers(ByteView frame);
    void SendAlertToManagers(ByteView frame);

    LinkContext& link_;
    UdpLink& udp_;
    AlertPipe& pipe_;
    uint16_t counter_ = 0;
};

}  // namespace quorvane::agent
