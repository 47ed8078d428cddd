#pragma once

#include <string>

#include "platform/net/frame_buffers.h"
#include "platform/net/frame_port.h"
#include "platform/unique_fd.h"

namespace quorvane {

// The interface that TCP/IP uses in the card's stead. It is made if need be and outlives the process, with its
// addresses and routes.
class TapDevice : public FramePort {
public:
    // Throws NetError, also when another process has the device open.
    explicit TapDevice(const std::string& name);

    int Fd() const override { return device_.Get(); }
    std::span<const OffloadedFrame> Read() override;
    void Write(std::span<const OffloadedFrame> frames) override;

private:
    UniqueFd device_;
    FrameBuffers buffers_;
};

}  // namespace quorvane
