#pragma once

#include <span>
#include <vector>

#include "platform/bytes.h"
#include "platform/net/offload.h"

namespace quorvane::driver {

// Frames on their way to one device. Consecutive segments of a TCP stream are merged, so that the kernel handles
// them in one go; it splits them into the same segments again before they reach a wire.
class FrameBatch {
public:
    FrameBatch();

    bool HasRoomFor(ByteView frame) const;
    void Add(ByteView frame);

    // The frames are valid until the next Add, which begins a new batch.
    std::span<const OffloadedFrame> Finish();

private:
    MutableByteView Store(ByteView bytes);
    bool Continues(ByteView frame, size_t data_size) const;
    void FinishLast();

    Bytes storage_;
    size_t used_ = 0;
    std::vector<OffloadedFrame> frames_;

    // Of the last frame.
    size_t segments_ = 0;
    size_t segment_size_ = 0;  // the data of its first; 0 when it is no plain TCP segment
};

}  // namespace quorvane::driver
