#pragma once

#include "agent/core/agent_facility.h"
#include "agent/vpn/protocol50_link.h"
#include "agent/vpn/receive_associations.h"
#include "agent/vpn/send_associations.h"

namespace quorvane::agent {

// The datagrams' way between the driver and the partners:
//
//            ┌─► outbound  ─► Cr_FrameEncryption ─────────────►
//   CrGetFramesName                                              protocol 50
//            └── to driver ◄─ Cr_FrameDecryption ◄─ inbound ◄──
//
// A stage sleeps only while it has nothing to do, and takes in no more while the next queue is full.
class FramePipeline {
public:
    FramePipeline(const AgentServices& agent, const VpnTrace& trace, Protocol50Link& link, SendAssociations& send,
                  ReceiveAssociations& receive)
        : agent_(agent), trace_(trace), link_(link), send_(send), receive_(receive) {}

    bool Listen();

    // The threads; they return after Halt.
    void CrGetFramesName();
    void Cr_FrameEncryption();
    void Cr_FrameDecryption();
    void Halt();

private:
    static constexpr size_t kMaxOutbound = 50;
    static constexpr size_t kMaxInbound = 20;
    static constexpr size_t kMaxToDriver = 70;

    struct Outbound {
        VpnDescriptor descriptor;
        Bytes datagram;
    };
    struct Inbound {
        Bytes message;
        uint32_t sender;
    };

    void CollectDeciphered(ByteWriter& records);
    void QueueDiverted(ByteView entries);

    const AgentServices agent_;
    const VpnTrace& trace_;
    Protocol50Link& link_;
    SendAssociations& send_;
    ReceiveAssociations& receive_;
    BoundedQueue<Outbound> outbound_{kMaxOutbound};
    BoundedQueue<Inbound> inbound_{kMaxInbound};
    BoundedQueue<Bytes> to_driver_{kMaxToDriver};
    std::optional<Bytes> next_to_driver_;  // the one that did not fit into the last exchange
    Wakeup deciphered_;                    // ends the wait for the driver
};

}  // namespace quorvane::agent
