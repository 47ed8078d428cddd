#include "protocol/connection_messages.h"

#include "protocol/list_message.h"
#include "protocol/record_codec.h"

namespace quorvane {
namespace {

constexpr uint32_t kAMonitored = 1;
constexpr uint32_t kBMonitored = 2;
constexpr size_t kGapAfterByteCount = 8;

void EncodeTraffic(ByteWriter& out, const SessionTraffic& traffic) {
    out.U32(traffic.bytes).U32(traffic.frames).U32(traffic.last_time);
}

SessionTraffic DecodeTraffic(ByteReader& in) {
    return {.bytes = in.U32(), .frames = in.U32(), .last_time = in.U32()};
}

}  // namespace

void EncodeConnectionEnds(ByteWriter& out, const ConnectionEnds& ends) {
    out.U32(ends.address_a).U32(ends.address_b);
    out.U32((ends.a_monitored ? kAMonitored : 0) | (ends.b_monitored ? kBMonitored : 0)).U16(ends.protocol);
    out.U16(ends.port_a).U32(ends.port_a_shared).U16(ends.port_b).U32(ends.port_b_shared);
}

std::optional<ConnectionEnds> DecodeConnectionEnds(ByteReader& in) {
    ConnectionEnds ends{.address_a = in.U32(), .address_b = in.U32()};
    const uint32_t flags = in.U32();
    ends.a_monitored = flags & kAMonitored;
    ends.b_monitored = flags & kBMonitored;
    ends.protocol = in.U16();
    ends.port_a = in.U16();
    ends.port_a_shared = in.U32();
    ends.port_b = in.U16();
    ends.port_b_shared = in.U32();
    return IfWhole(in, ends);
}

void EncodeConnectionBytes(ByteWriter& out, const ConnectionBytes& bytes) {
    out.U32(bytes.sent).Zeros(kGapAfterByteCount).U32(bytes.received).Zeros(kGapAfterByteCount);
}

std::optional<ConnectionBytes> DecodeConnectionBytes(ByteReader& in) {
    ConnectionBytes bytes;
    for (uint32_t* count : {&bytes.sent, &bytes.received}) {
        *count = in.U32();
        in.Skip(kGapAfterByteCount);
    }
    return IfWhole(in, bytes);
}

void EncodeConnectionRecord(ByteWriter& out, const ConnectionRecord& record) {
    EncodeConnectionEnds(out, record.ends);
    EncodeConnectionBytes(out, record.bytes);
    out.U32(record.open_sessions).U32(record.age);
}

std::optional<ConnectionRecord> DecodeConnectionRecord(ByteReader& in) {
    const ConnectionRecord record{.ends = Field(DecodeConnectionEnds(in)),
                                  .bytes = Field(DecodeConnectionBytes(in)),
                                  .open_sessions = in.U32(),
                                  .age = in.U32()};
    return IfWhole(in, record);
}

Bytes EncodeConnectionsPart(uint32_t number, std::span<const ConnectionRecord> records) {
    ByteWriter out;
    out.U32(static_cast<uint32_t>(records.size())).U32(number);
    for (const ConnectionRecord& record : records) EncodeConnectionRecord(out, record);
    return out.Take();
}

std::optional<ConnectionsPart> DecodeConnectionsPart(ByteView body) {
    ByteReader in(body);
    const uint32_t count = in.U32();
    const uint32_t number = in.U32();
    auto records = DecodeLastRecords(in, count, DecodeConnectionRecord);
    if (!records) return std::nullopt;
    return ConnectionsPart{number, std::move(*records)};
}

void EncodeSessionItem(ByteWriter& out, const SessionItem& item) {
    const SessionKey& key = item.key;
    out.U32(key.source).U32(key.destination).U16(key.source_port).U16(key.destination_port).U16(key.protocol);
    out.U32(item.start_time).U32(item.duration);
    EncodeTraffic(out, item.received);
    EncodeTraffic(out, item.sent);
}

std::optional<SessionItem> DecodeSessionItem(ByteReader& in) {
    const SessionItem item{.key = {in.U32(), in.U32(), in.U16(), in.U16(), static_cast<uint8_t>(in.U16())},
                           .start_time = in.U32(),
                           .duration = in.U32(),
                           .received = DecodeTraffic(in),
                           .sent = DecodeTraffic(in)};
    return IfWhole(in, item);
}

std::vector<Bytes> EncodeSessionsParts(std::span<const SessionItem> items) {
    return SplitList(items, SessionsPart::kMaxItems, EncodeSessionItem, [](ByteWriter& out, const ListSpan& span) {
        out.U16(span.total).U16(static_cast<uint16_t>(span.Count())).U16(span.first);
    });
}

std::optional<SessionsPart> DecodeSessionsPart(ByteView body) {
    ByteReader in(body);
    const uint16_t total = in.U16();
    const uint16_t count = in.U16();
    const uint16_t first = in.U16();
    auto items = DecodeLastRecords(in, count, DecodeSessionItem);
    if (!items) return std::nullopt;
    return SessionsPart{total, first, std::move(*items)};
}

}  // namespace quorvane
