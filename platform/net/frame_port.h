#pragma once

#include <span>

#include "platform/net/offload.h"

namespace quorvane {

// A device that frames are read from and written to in batches. Nothing waits.
class FramePort {
public:
    virtual ~FramePort() = default;

    virtual int Fd() const = 0;

    // Some of the frames that have arrived. They may be changed in place, and are valid until the next call.
    virtual std::span<const OffloadedFrame> Read() = 0;

    // What the device cannot take is lost, as on a wire.
    virtual void Write(std::span<const OffloadedFrame> frames) = 0;
};

}  // namespace quorvane
