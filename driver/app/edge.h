#pragma once

#include <optional>

#include "driver/offload/frame_batch.h"
#include "driver/offload/frame_splitter.h"
#include "platform/net/frame_port.h"

namespace quorvane::driver {

// The card or the TAP as the chains want it: one wire-size frame at a time, over a device that works in batches.
class Edge {
public:
    explicit Edge(FramePort& port) : port_(port) {}

    int Fd() const { return port_.Fd(); }

    // Whether frames are left from the last batch; the descriptor does not show them.
    bool HasFrames() const { return !splitter_.Done() || !unread_.empty(); }

    // Only when none are left.
    void ReadBatch() { unread_ = port_.Read(); }

    // The next frame of the batch, valid until the next call.
    std::optional<ByteView> Next() {
        for (; splitter_.Done(); unread_ = unread_.subspan(1)) {
            if (unread_.empty()) return std::nullopt;
            splitter_.Start(unread_.front());
        }
        return splitter_.Next();
    }

    void Put(ByteView frame) {
        if (!outgoing_.HasRoomFor(frame)) Flush();
        outgoing_.Add(frame);
    }

    void Flush() { port_.Write(outgoing_.Finish()); }

private:
    FramePort& port_;
    std::span<const OffloadedFrame> unread_;
    FrameSplitter splitter_;
    FrameBatch outgoing_;
};

}  // namespace quorvane::driver
