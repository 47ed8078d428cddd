#include "driver/nat/ftp_fixup.h"

#include <cstring>

#include <fmt/format.h>

#include "driver/core/checksum.h"

namespace quorvane::driver {
namespace {

void SetNumber(MutableByteView segment, Field<uint32_t> field, uint32_t value) {
    UpdateChecksum(segment, tcp::kChecksum, Get(segment, field), value);
    Set(segment, field, value);
}

// Puts `text` in the place of the payload's bytes from `start` up to `end`. Returns by how much the frame has grown.
int Splice(Frame& frame, size_t start, size_t end, std::string_view text) {
    const int growth = static_cast<int>(text.size()) - static_cast<int>(end - start);
    const ByteView tail = frame.Payload().subspan(end);
    const MutableByteView place = frame.buffer.subspan(
        frame.info.link_header_length + frame.info.payload_offset + start, text.size() + tail.size());
    std::memmove(place.data() + text.size(), tail.data(), tail.size());
    std::ranges::copy(text, place.begin());

    frame.length = frame.info.link_header_length + frame.info.total_length + growth;
    frame.info.total_length += growth;
    const MutableByteView datagram = frame.Datagram();
    UpdateChecksum(datagram, ipv4::kChecksum, Get(datagram, ipv4::kTotalLength), frame.info.total_length);
    Set(datagram, ipv4::kTotalLength, frame.info.total_length);
    SetTransportChecksum(datagram);
    AdjustLengthField(frame.medium, frame.Whole(), growth);
    return growth;
}

fmt::memory_buffer TextOf(Endpoint announced) {
    const auto byte = [](uint32_t value, int number) { return value >> 8 * number & 0xFF; };
    const auto [address, port] = announced;
    fmt::memory_buffer text;
    fmt::format_to(fmt::appender(text), "{},{},{},{},{},{}", byte(address, 3), byte(address, 2), byte(address, 1),
                   byte(address, 0), byte(port, 1), byte(port, 0));
    return text;
}

}  // namespace

std::optional<FtpAddress> RewritableFtpAddress(const Frame& frame) {
    const std::optional<FtpAddress> address = ParseFtpAddress(frame.info, frame.Payload());
    const bool rewritable = address && !frame.IsFragment() &&
                            frame.info.total_length + kSpareBytes <= ipv4::kMaxTotalLength &&
                            TransportChecksumIsRight(frame.Datagram());
    return rewritable ? address : std::nullopt;
}

void FtpFixup::ShiftSequence(Frame& frame) {
    const Flow flow = Flow::Of(frame.info);
    const uint8_t flags = frame.info.tcp_flags;
    if ((flags & kTcpSyn) != 0) deltas_.Drop(flow);
    const uint32_t sequence = Get(frame.Transport(), tcp::kSequence);
    SetNumber(frame.Transport(), tcp::kSequence, deltas_.ToPeer(flow, sequence, frame.info.time));
    if ((flags & kTcpFin) != 0) deltas_.Finish(flow, true);
    // Only now: the peer heeds a reset only if it bears the exact number.
    if ((flags & kTcpRst) != 0) deltas_.Drop(flow);
}

int FtpFixup::Growth(const FtpAddress& old_text, Endpoint announced) {
    return static_cast<int>(TextOf(announced).size()) - static_cast<int>(old_text.end - old_text.start);
}

void FtpFixup::ReplaceAddress(Frame& frame, const FtpAddress& old_text, Endpoint announced, uint32_t idle_seconds) {
    const fmt::memory_buffer text = TextOf(announced);
    const int growth = Splice(frame, old_text.start, old_text.end, {text.data(), text.size()});
    deltas_.Record(Flow::Of(frame.info), Get(frame.Transport(), tcp::kSequence), growth, frame.info.time, idle_seconds);
}

void FtpFixup::ShiftAcknowledgement(Frame& frame) {
    const Flow flow = Flow::Of(frame.info).Reversed();
    const MutableByteView segment = frame.Transport();
    if ((frame.info.tcp_flags & kTcpFin) != 0) deltas_.Finish(flow, false);
    SetNumber(segment, tcp::kAcknowledgement,
              deltas_.ToLocal(flow, Get(segment, tcp::kAcknowledgement), frame.info.time));
}

}  // namespace quorvane::driver
