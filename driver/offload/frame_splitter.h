#pragma once

#include "platform/bytes.h"
#include "platform/net/offload.h"

namespace quorvane::driver {

// The kernel hands over frames whose checksum is left to the card, and TCP and UDP data merged into frames of up to
// 64 KB. The chains must see what would be on the wire, so this finishes the former and splits the latter.
class FrameSplitter {
public:
    FrameSplitter() { segment_.reserve(kMaxMergedFrame); }

    // The frame's memory must last until Done. A frame that is not what its offload header says yields nothing.
    void Start(const OffloadedFrame& frame);

    bool Done() const { return rest_.empty(); }

    // Valid until the next call.
    ByteView Next();

private:
    void StartSplitting(const OffloadedFrame& frame);
    void FitHeadersToSegment();

    ByteView headers_;  // empty when the frame is to be taken whole
    ByteView rest_;
    size_t segment_size_ = 0;
    size_t segments_taken_ = 0;
    Bytes segment_;
};

}  // namespace quorvane::driver
