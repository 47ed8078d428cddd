#include "protocol/fw_event.h"

#include "protocol/record_codec.h"

namespace quorvane {
namespace {

constexpr size_t kDriverReferencesSize = 8;  // the end of a FrameInfo, without meaning for the reader

void EncodeFrameInfo(ByteWriter& out, const FrameInfo& info) {
    out.U32(info.source).U32(info.destination).U32(info.time).U16(info.source_port).U16(info.destination_port);
    out.U16(info.total_length).U16(info.protocol).U32(static_cast<uint32_t>(info.direction));
    out.U8(info.link_header_length).U8(info.ip_header_length).U8(info.payload_offset).U8(info.flags);
    out.U8(info.tcp_flags).U8(info.tag).Zeros(kDriverReferencesSize);
}

FrameInfo ReadFrameInfo(ByteReader& in) {
    const FrameInfo info{.source = in.U32(),
                         .destination = in.U32(),
                         .time = in.U32(),
                         .source_port = in.U16(),
                         .destination_port = in.U16(),
                         .total_length = in.U16(),
                         .protocol = in.U16(),
                         .direction = Direction{in.U32()},
                         .link_header_length = in.U8(),
                         .ip_header_length = in.U8(),
                         .payload_offset = in.U8(),
                         .flags = in.U8(),
                         .tcp_flags = in.U8(),
                         .tag = in.U8()};
    in.Skip(kDriverReferencesSize);
    return info;
}

}  // namespace

void EncodeFwEventRecord(ByteWriter& out, const FwEventRecord& record) {
    EncodeFrameInfo(out, record.frame);
    out.U8(record.type).U8(record.icmp_code).U16(record.action).U16(record.rule_id).U16(record.reason);
    out.Append(record.payload);
}

std::optional<FwEventRecord> DecodeFwEventRecord(ByteReader& in) {
    return IfWhole(in, FwEventRecord{.frame = ReadFrameInfo(in),
                                     .type = in.U8(),
                                     .icmp_code = in.U8(),
                                     .action = in.U16(),
                                     .rule_id = in.U16(),
                                     .reason = in.U16(),
                                     .payload = in.Array<FwEventRecord::kPayloadSize>()});
}

void EncodeFwEventBuffer(ByteWriter& out, const FwEventBuffer& buffer) {
    out.U16(static_cast<uint16_t>(buffer.records.size())).U16(buffer.dynamic_rules).U16(buffer.temporary_rules);
    out.U16(buffer.strategy_rules).U16(buffer.half_open_records).U32(buffer.local_address);
    EncodeFixedTable(out, buffer.records, FwEventBuffer::kMaxRecords, EncodeFwEventRecord);
}

std::optional<FwEventBuffer> DecodeFwEventBuffer(ByteReader& in) {
    const size_t count = in.U16();
    return IfWhole(
        in, FwEventBuffer{.dynamic_rules = in.U16(),
                          .temporary_rules = in.U16(),
                          .strategy_rules = in.U16(),
                          .half_open_records = in.U16(),
                          .local_address = in.U32(),
                          .records = DecodeFixedTable(in, count, FwEventBuffer::kMaxRecords, DecodeFwEventRecord)});
}

Bytes FwEventRequest(uint16_t wanted) {
    return ByteWriter().U16(wanted).PadTo(FwEventBuffer::kSize).Take();
}

}  // namespace quorvane
