#include "driver/offload/frame_splitter.h"

#include "driver/core/checksum.h"

namespace quorvane::driver {
namespace {

// The checksum field already holds the sum of the pseudo-header.
bool FinishChecksum(const OffloadedFrame& frame) {
    const size_t start = frame.offload.checksum_start;
    const Field<uint16_t> field{frame.offload.checksum_offset};
    if (start + field.offset + sizeof(uint16_t) > frame.bytes.size()) return false;
    const MutableByteView covered = frame.bytes.subspan(start);
    Set(covered, field, NeverZero(static_cast<uint16_t>(~InetChecksum(covered))));
    return true;
}

}  // namespace

void FrameSplitter::Start(const OffloadedFrame& frame) {
    headers_ = rest_ = {};
    if (frame.offload.Merged() != MergedKind::None) {
        StartSplitting(frame);
    } else if (!frame.offload.NeedsChecksum() || FinishChecksum(frame)) {
        rest_ = frame.bytes;
    }
}

void FrameSplitter::StartSplitting(const OffloadedFrame& frame) {
    const ByteView bytes = frame.bytes;
    if (bytes.size() < ethernet::kSize || Get(bytes, ethernet::kType) != ethernet::kTypeIpv4) return;
    const ByteView datagram = bytes.subspan(ethernet::kSize);
    if (!ipv4::HasHeader(datagram) || ipv4::IsFragment(datagram) || frame.offload.segment_size == 0 ||
        Get(datagram, ipv4::kTotalLength) != datagram.size()) {
        return;
    }
    const ByteView transport = datagram.subspan(ipv4::HeaderLength(datagram));
    const uint8_t protocol = Get(datagram, ipv4::kProtocol);
    if (frame.offload.Merged() == MergedKind::Tcp && protocol == kProtocolTcp && tcp::HasHeader(transport)) {
        rest_ = transport.subspan(tcp::HeaderLength(transport));
    } else if (frame.offload.Merged() == MergedKind::Udp && protocol == kProtocolUdp &&
               transport.size() >= udp::kSize) {
        rest_ = transport.subspan(udp::kSize);
    }
    headers_ = bytes.first(bytes.size() - rest_.size());
    segment_size_ = frame.offload.segment_size;
    segments_taken_ = 0;
}

ByteView FrameSplitter::Next() {
    if (headers_.empty()) return std::exchange(rest_, {});
    const ByteView data = rest_.first(std::min(rest_.size(), segment_size_));
    rest_ = rest_.subspan(data.size());
    segment_.assign(headers_.begin(), headers_.end());
    segment_.insert(segment_.end(), data.begin(), data.end());
    FitHeadersToSegment();
    ++segments_taken_;
    return segment_;
}

void FrameSplitter::FitHeadersToSegment() {
    const MutableByteView datagram = MutableByteView(segment_).subspan(ethernet::kSize);
    Set(datagram, ipv4::kTotalLength, datagram.size());
    Set(datagram, ipv4::kIdentification, Get(datagram, ipv4::kIdentification) + segments_taken_);
    SetIpChecksum(datagram);

    const MutableByteView transport = datagram.subspan(ipv4::HeaderLength(datagram));
    if (Get(datagram, ipv4::kProtocol) == kProtocolTcp) {
        const int not_here = (segments_taken_ == 0 ? 0 : kTcpCwr) | (Done() ? 0 : kTcpFin | kTcpPsh);
        Set(transport, tcp::kFlags, Get(transport, tcp::kFlags) & ~not_here);
        Set(transport, tcp::kSequence, Get(transport, tcp::kSequence) + segments_taken_ * segment_size_);
    } else {
        Set(transport, udp::kLength, transport.size());
    }
    SetTransportChecksum(datagram);
}

}  // namespace quorvane::driver
