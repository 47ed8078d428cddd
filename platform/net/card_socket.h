#pragma once

#include <sys/socket.h>

#include "platform/clock.h"
#include "platform/net/frame_buffers.h"
#include "platform/net/frame_port.h"
#include "platform/unique_fd.h"

namespace quorvane {

// A packet socket on a network card. It sees what arrives before the card's nftables chain drops it, except frames
// with a VLAN tag.
class CardSocket : public FramePort {
public:
    // Throws NetError.
    explicit CardSocket(int interface_index);
    CardSocket(const CardSocket&) = delete;
    CardSocket& operator=(const CardSocket&) = delete;

    int Fd() const override { return socket_.Get(); }
    std::span<const OffloadedFrame> Read() override;
    void Write(std::span<const OffloadedFrame> frames) override;

private:
    struct Messages {
        std::array<FrameVector, FrameBuffers::kCount> vectors{};
        std::array<mmsghdr, FrameBuffers::kCount> headers{};

        void Set(size_t number, const FrameVector& vector);
    };

    void CountUnsent(int error);

    UniqueFd socket_;
    FrameBuffers buffers_;
    Messages incoming_;
    Messages outgoing_;
    uint64_t unsent_ = 0;
    Milliseconds next_report_{};
};

}  // namespace quorvane
