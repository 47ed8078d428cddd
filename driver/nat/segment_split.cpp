#include "driver/nat/segment_split.h"

#include "driver/core/checksum.h"

namespace quorvane::driver {
namespace {

// The datagram's new length, with the headers that tell it.
void SetTotalLength(Frame& frame, MutableByteView whole, uint16_t length) {
    const MutableByteView datagram = whole.subspan(frame.info.link_header_length);
    const uint16_t before = Get(datagram, ipv4::kTotalLength);
    UpdateChecksum(datagram, ipv4::kChecksum, before, length);
    Set(datagram, ipv4::kTotalLength, length);
    AdjustLengthField(frame.medium, whole, static_cast<int>(length) - before);
}

}  // namespace

void SplitSegment(Frame& frame, size_t keep, Backlog& backlog, Bytes& scratch) {
    FrameInfo& info = frame.info;
    const size_t headers = info.link_header_length + info.payload_offset;
    const ByteView rest = frame.Payload().subspan(keep);

    // The rest carries the flags that belong to the end of the data.
    scratch.assign(frame.Whole().begin(), frame.Whole().begin() + headers);
    scratch.insert(scratch.end(), rest.begin(), rest.end());
    const MutableByteView later(scratch);
    SetTotalLength(frame, later, static_cast<uint16_t>(info.payload_offset + rest.size()));
    const MutableByteView later_segment = later.subspan(info.link_header_length + info.ip_header_length);
    Set(later_segment, tcp::kSequence, static_cast<uint32_t>(Get(later_segment, tcp::kSequence) + keep));
    SetTransportChecksum(later.subspan(info.link_header_length));
    backlog.Add({Direction::Outbound, Facility::Firewall}, later);

    constexpr uint8_t kEndFlags = kTcpFin | kTcpPsh;
    info.tcp_flags &= ~kEndFlags;
    Set(frame.Transport(), tcp::kFlags, info.tcp_flags);
    info.total_length = static_cast<uint16_t>(info.payload_offset + keep);
    SetTotalLength(frame, frame.Whole(), info.total_length);
    frame.length = info.link_header_length + info.total_length;
    SetTransportChecksum(frame.Datagram());
}

}  // namespace quorvane::driver
