#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "agent/link/receiver_table.h"
#include "agent/vpn/bounded_queue.h"
#include "agent/vpn/vpn_trace.h"
#include "platform/unique_fd.h"
#include "platform/wakeup.h"

namespace quorvane::agent {

// What follows the header of a received IP datagram, if it is long enough to be a message.
std::optional<ByteView> MessageIn(ByteView ip_datagram);

// The raw socket for IP protocol 50, over which the tunnels run. The kernel fragments and reassembles.
class Protocol50Link {
public:
    explicit Protocol50Link(const VpnTrace& trace) : trace_(trace) {}

    bool Open();
    ReceiverTable& Receivers() { return receivers_; }

    // Waits while the output queue is full. False once the link is halted.
    bool Prot50InsertToOut(Bytes message, uint32_t partner) { return output_.Push({std::move(message), partner}); }

    // The threads; they return after Halt.
    void IN_Prot_50_Communication();
    void OUT_Prot_50_Communication();
    void Halt();

private:
    static constexpr size_t kMaxWaitingMessages = 500;

    struct Outgoing {
        Bytes message;
        uint32_t partner;
    };

    // A thread holds on to the socket that it is using, so the other can replace it meanwhile.
    using Socket = std::shared_ptr<const UniqueFd>;

    Socket CurrentSocket();
    void RefreshIfBroken(const Socket& socket, int error);

    const VpnTrace& trace_;
    ReceiverTable receivers_;
    BoundedQueue<Outgoing> output_{kMaxWaitingMessages};
    Wakeup halted_;
    std::mutex mutex_;
    Socket socket_;
};

}  // namespace quorvane::agent
