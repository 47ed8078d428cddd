#pragma once

#include "driver/core/backlog.h"
#include "driver/core/frame.h"

namespace quorvane::driver {

// Keeps the first `keep` bytes of a TCP segment's data in the frame and sends the rest after it as a segment of its
// own, through the whole outbound chain as if its host had sent it so. `scratch` only lends its memory.
void SplitSegment(Frame& frame, size_t keep, Backlog& backlog, Bytes& scratch);

}  // namespace quorvane::driver
