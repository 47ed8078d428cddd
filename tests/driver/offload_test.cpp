#include "driver/core/checksum.h"
#include "driver/offload/frame_batch.h"
#include "driver/offload/frame_splitter.h"
#include "tests/driver/conversation.h"

namespace quorvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

Frames Split(Offload offload, Bytes bytes) {
    Frames frames;
    driver::FrameSplitter splitter;
    for (splitter.Start({offload, bytes}); !splitter.Done();) frames.push_back(ToBytes(splitter.Next()));
    return frames;
}

// The segment that follows `number` others of 100 bytes each.
Bytes Segment(uint16_t number, size_t size = 100, uint8_t flags = kTcpAck) {
    const std::string data(size, static_cast<char>('a' + number));
    return Tcp(kClient, kServer, {.flags = flags, .sequence = number * 100U, .data = data, .identification = number});
}

TEST(FrameBatch, MergesOnlyWhatSplitsIntoTheSameFramesAgain) {
    const auto third = [](TcpDetails details, Endpoint from = kClient) {
        return Frames{Segment(0), Segment(1), Tcp(from, kServer, details)};
    };
    const std::tuple<const char*, Frames, size_t> cases[] = {
        {"a stream", {Segment(0), Segment(1), Segment(2, 33, kTcpAck | kTcpPsh)}, 1},
        {"after a push", {Segment(0), Segment(1, 100, kTcpAck | kTcpPsh), Segment(2)}, 2},
        {"a longer segment", {Segment(0), Segment(1, 101)}, 2},
        {"a gap", {Segment(0), Segment(2), Segment(3)}, 2},
        {"the end", {Segment(0), Segment(1, 100, kTcpAck | kTcpFin)}, 2},
        {"damage", {Patched(Segment(0), 60, {0}), Segment(1), Patched(Segment(2), 60, {0})}, 3},
        {"another flow", third({.sequence = 200, .data = "x", .identification = 2}, {kInside, 1031}), 2},
        {"another acknowledgement", third({.sequence = 200, .acknowledgement = 9, .data = "x", .identification = 2}),
         2},
        {"another identification", third({.sequence = 200, .data = "x", .identification = 9}), 2},
        {"not TCP", {Udp(kClient, kServer), Segment(0), Bytes(20, 7)}, 3},
    };
    driver::FrameBatch batch;
    for (const auto& [name, frames, merged_count] : cases) {
        for (const Bytes& frame : frames) batch.Add(frame);
        const std::span<const OffloadedFrame> merged = batch.Finish();
        EXPECT_EQ(merged.size(), merged_count) << name;
        Frames again;
        for (const auto& [offload, bytes] : merged)
            std::ranges::copy(Split(offload, ToBytes(bytes)), back_inserter(again));
        EXPECT_EQ(again, frames) << name;
    }
}

TEST(FrameSplitter, FinishesChecksumsAndSplitsUdp) {
    const Bytes whole = Udp(kClient, kServer, "aaabb");
    const Bytes unfinished = Patched(whole, 40, ByteWriter().BigU16(driver::PseudoHeaderSum(DatagramOf(whole))).Take());
    EXPECT_THAT(Split({.flags = Offload::kNeedsChecksum, .checksum_start = 34, .checksum_offset = 6}, unfinished),
                ElementsAre(whole));
    EXPECT_THAT(Split({.merged = uint8_t(MergedKind::Udp), .segment_size = 3}, unfinished),
                ElementsAre(Udp(kClient, kServer, "aaa", 1), Udp(kClient, kServer, "bb", 2)));

    EXPECT_THAT(Split({.flags = Offload::kNeedsChecksum, .checksum_start = 34, .checksum_offset = 12}, whole),
                IsEmpty());
    EXPECT_THAT(Split({.merged = uint8_t(MergedKind::Tcp), .segment_size = 3}, whole), IsEmpty());
    EXPECT_THAT(Split({.merged = uint8_t(MergedKind::Udp)}, whole), IsEmpty());
}

}  // namespace
}  // namespace quorvane::test
