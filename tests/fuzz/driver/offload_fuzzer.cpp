// A frame behind its offload header is split, merged and split again, which must give the same frames.

#include <cstdlib>

#include "driver/offload/frame_batch.h"
#include "driver/offload/frame_splitter.h"
#include "protocol/byte_reader.h"

namespace quorvane::driver {
namespace {

// As many frames as one batch always takes.
void SplitInto(std::vector<Bytes>& frames, const OffloadedFrame& frame) {
    FrameSplitter splitter;
    for (splitter.Start(frame); !splitter.Done() && frames.size() < 200;) frames.push_back(ToBytes(splitter.Next()));
}

void SplitAndMerge(ByteReader in) {
    const Offload offload{in.U8(), in.U8(), in.U16(), in.U16(), in.U16(), in.U16()};
    Bytes bytes = ToBytes(in.Take(std::min(in.Remaining(), kMaxMergedFrame)));
    std::vector<Bytes> frames, again;
    SplitInto(frames, {offload, bytes});
    FrameBatch batch;
    for (const Bytes& frame : frames) batch.Add(frame);
    for (const OffloadedFrame& merged : batch.Finish()) SplitInto(again, merged);
    if (again != frames) std::abort();
}

}  // namespace
}  // namespace quorvane::driver

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quorvane::driver::SplitAndMerge(quorvane::ByteReader({data, size}));
    return 0;
}
