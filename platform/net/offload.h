#pragma once

#include "platform/bytes.h"

namespace quorvane {

constexpr size_t kMaxMergedFrame = 65536 + 64;

enum class MergedKind : uint8_t { None = 0, Tcp = 1, Udp = 5 };

// The work that is still to be done on a frame, in the layout that packet sockets and TAP devices put before it.
struct Offload {
    static constexpr uint8_t kNeedsChecksum = 0x01;  // in `flags`
    static constexpr uint8_t kUsesEcn = 0x80;        // in `merged`

    uint8_t flags = 0;
    uint8_t merged = 0;
    uint16_t headers_length = 0;
    uint16_t segment_size = 0;
    uint16_t checksum_start = 0;   // from the start of the frame
    uint16_t checksum_offset = 0;  // from checksum_start

    bool NeedsChecksum() const { return (flags & kNeedsChecksum) != 0; }
    MergedKind Merged() const { return static_cast<MergedKind>(merged & ~kUsesEcn); }
};

struct OffloadedFrame {
    Offload offload;
    MutableByteView bytes;
};

}  // namespace quorvane
