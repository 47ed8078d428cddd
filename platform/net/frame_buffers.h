#pragma once

#include <sys/uio.h>

#include <array>
#include <memory>
#include <span>

#include "platform/net/offload.h"

namespace quorvane {

// A frame as the kernel reads and writes it: the offload header, then the bytes.
using FrameVector = std::array<iovec, 2>;

inline FrameVector VectorOf(const OffloadedFrame& frame) {
    return {{{const_cast<Offload*>(&frame.offload), sizeof frame.offload}, {frame.bytes.data(), frame.bytes.size()}}};
}

// Room for one batch of incoming frames. Pages that no frame has reached take no memory.
class FrameBuffers {
public:
    static constexpr size_t kCount = 64;

    FrameVector Place(size_t number) {
        frames_[number].bytes = {&storage_[number * kMaxMergedFrame], kMaxMergedFrame};
        return VectorOf(frames_[number]);
    }

    // `size` is what the kernel reported for the place. A frame that did not fit is left empty.
    void Filled(size_t number, size_t size) {
        const size_t length = size - sizeof(Offload);
        frames_[number].bytes = {&storage_[number * kMaxMergedFrame], length < kMaxMergedFrame ? length : 0};
    }

    std::span<const OffloadedFrame> First(size_t count) const { return std::span(frames_).first(count); }

private:
    std::unique_ptr<uint8_t[]> storage_ = std::make_unique_for_overwrite<uint8_t[]>(kCount * kMaxMergedFrame);
    std::array<OffloadedFrame, kCount> frames_{};
};

}  // namespace quorvane
