#include "driver/offload/frame_batch.h"

#include "driver/core/checksum.h"

namespace quorvane::driver {
namespace {

constexpr size_t kStorageSize = 256 * 1024;
constexpr size_t kMaxFrames = 256;
constexpr size_t kTcpStart = ethernet::kSize + ipv4::kMinSize;

template <typename View>
View DatagramOf(View frame) {
    return frame.subspan(ethernet::kSize);
}

template <typename View>
View SegmentOf(View frame) {
    return frame.subspan(kTcpStart);
}

size_t HeadersLength(ByteView frame) {
    return kTcpStart + tcp::HeaderLength(SegmentOf(frame));
}

// The length of the data if the frame is a TCP segment with nothing special about it, else 0.
size_t PlainTcpData(ByteView frame) {
    if (frame.size() < kTcpStart || Get(frame, ethernet::kType) != ethernet::kTypeIpv4) return 0;
    const ByteView datagram = DatagramOf(frame), segment = SegmentOf(frame);
    const bool plain = Get(datagram, ipv4::kVersionAndLength) == ipv4::kWithoutOptions &&
                       Get(datagram, ipv4::kProtocol) == kProtocolTcp &&
                       Get(datagram, ipv4::kFragment) == ipv4::kDontFragment &&
                       Get(datagram, ipv4::kTotalLength) == datagram.size() && tcp::HasHeader(segment) &&
                       (Get(segment, tcp::kFlags) & ~kTcpPsh) == kTcpAck;
    return plain ? frame.size() - HeadersLength(frame) : 0;
}

bool IsPushed(ByteView frame) {
    return (Get(SegmentOf(frame), tcp::kFlags) & kTcpPsh) != 0;
}

// Whether the headers agree in all that splitting copies from the first segment to the others.
bool ShareHeaders(ByteView first, ByteView second) {
    const auto same = [](ByteView a, ByteView b, auto... fields) {
        return ((Get(a, fields) == Get(b, fields)) && ...);
    };
    const ByteView a = SegmentOf(first), b = SegmentOf(second);
    const auto options = [](ByteView header) { return header.first(tcp::HeaderLength(header)).subspan(tcp::kMinSize); };
    return same(first, second, ethernet::kDestination, ethernet::kSource) &&
           same(DatagramOf(first), DatagramOf(second), ipv4::kSource, ipv4::kDestination, ipv4::kService,
                ipv4::kTimeToLive) &&
           same(a, b, kSourcePort, kDestinationPort, tcp::kAcknowledgement, tcp::kDataOffset, tcp::kWindow) &&
           std::ranges::equal(options(a), options(b));
}

// Merged segments get new checksums, which must not vouch for damaged data.
bool IsIntact(ByteView frame) {
    return IpChecksumIsRight(DatagramOf(frame)) && TransportChecksumIsRight(DatagramOf(frame));
}

}  // namespace

FrameBatch::FrameBatch() : storage_(kStorageSize) {
    frames_.reserve(kMaxFrames);
}

bool FrameBatch::HasRoomFor(ByteView frame) const {
    return used_ == 0 || (used_ + frame.size() <= storage_.size() && frames_.size() < kMaxFrames);
}

void FrameBatch::Add(ByteView frame) {
    if (used_ == 0) frames_.clear();
    const size_t data_size = PlainTcpData(frame);
    if (data_size != 0 && Continues(frame, data_size)) {
        MutableByteView& last = frames_.back().bytes;
        last = {last.data(), last.size() + Store(frame.last(data_size)).size()};
        Set(SegmentOf(last), tcp::kFlags, Get(SegmentOf(frame), tcp::kFlags));
        ++segments_;
    } else {
        FinishLast();
        frames_.push_back({.bytes = Store(frame)});
        segments_ = 1;
        segment_size_ = data_size;
    }
}

std::span<const OffloadedFrame> FrameBatch::Finish() {
    if (used_ == 0) return {};
    FinishLast();
    used_ = 0;
    return frames_;
}

MutableByteView FrameBatch::Store(ByteView bytes) {
    const MutableByteView place = MutableByteView(storage_).subspan(used_, bytes.size());
    CopyBytes(bytes, place);
    used_ += bytes.size();
    return place;
}

bool FrameBatch::Continues(ByteView frame, size_t data_size) const {
    if (segments_ == 0 || data_size > segment_size_) return false;
    const ByteView last = frames_.back().bytes;
    const size_t merged_size = last.size() - HeadersLength(last);
    const uint32_t next_sequence = Get(SegmentOf(last), tcp::kSequence) + merged_size;
    const uint16_t next_identification = Get(DatagramOf(last), ipv4::kIdentification) + segments_;
    // Only the last of the segments may be short or pushed.
    return merged_size == segments_ * segment_size_ && !IsPushed(last) &&
           last.size() + data_size <= ipv4::kMaxTotalLength && Get(SegmentOf(frame), tcp::kSequence) == next_sequence &&
           Get(DatagramOf(frame), ipv4::kIdentification) == next_identification && ShareHeaders(last, frame) &&
           IsIntact(frame) && (segments_ > 1 || IsIntact(last));
}

void FrameBatch::FinishLast() {
    if (std::exchange(segments_, 0) < 2) return;
    auto& [offload, frame] = frames_.back();
    const MutableByteView datagram = DatagramOf(frame);
    Set(datagram, ipv4::kTotalLength, datagram.size());
    SetIpChecksum(datagram);
    Set(SegmentOf(frame), tcp::kChecksum, PseudoHeaderSum(datagram));
    offload = {.flags = Offload::kNeedsChecksum,
               .merged = static_cast<uint8_t>(MergedKind::Tcp),
               .headers_length = static_cast<uint16_t>(HeadersLength(frame)),
               .segment_size = static_cast<uint16_t>(segment_size_),
               .checksum_start = kTcpStart,
               .checksum_offset = tcp::kChecksum.offset};
}

}  // namespace quorvane::driver
