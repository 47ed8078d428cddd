#include "protocol/log_record.h"

namespace quorvane {
namespace {

constexpr size_t kGapBeforeName = 2;
constexpr size_t kNameSize = 9;
constexpr size_t kGapAfterName = 69;

}  // namespace

void EncodeLogRecord(ByteWriter& out, const LogRecord& record) {
    out.U32(record.sequence).U32(record.time).U16(static_cast<uint16_t>(record.id));
    out.U32(record.source).U32(record.source_range).U16(record.source_port).U16(record.source_port_range);
    out.U32(record.destination).U32(record.destination_range);
    out.U16(record.destination_port).U16(record.destination_port_range);
    out.U16(record.protocol).U16(record.action).U16(record.misc).U32(record.manager);
    out.Zeros(kGapBeforeName).FullText(record.name, kNameSize).Zeros(kGapAfterName).U32(record.index);
}

std::optional<LogRecord> DecodeLogRecord(ByteReader& in) {
    LogRecord record{.sequence = in.U32(),
                     .time = in.U32(),
                     .id = LogId{in.U16()},
                     .source = in.U32(),
                     .source_range = in.U32(),
                     .source_port = in.U16(),
                     .source_port_range = in.U16(),
                     .destination = in.U32(),
                     .destination_range = in.U32(),
                     .destination_port = in.U16(),
                     .destination_port_range = in.U16(),
                     .protocol = in.U16(),
                     .action = in.U16(),
                     .misc = in.U16(),
                     .manager = in.U32()};
    in.Skip(kGapBeforeName);
    record.name = in.Text(kNameSize);
    in.Skip(kGapAfterName);
    record.index = in.U32();
    return in.Ok() ? std::optional(record) : std::nullopt;
}

void EncodeLogPart(ByteWriter& out, const LogPart& part) {
    out.U32(part.capacity).U32(part.held).U32(static_cast<uint32_t>(part.records.size())).U32(part.number);
    for (const LogRecord& record : part.records) EncodeLogRecord(out, record);
}

LogPart SalvageLogPart(ByteReader& in) {
    LogPart part{.capacity = in.U32(), .held = in.U32()};
    const uint32_t count = in.U32();
    part.number = in.U32();
    while (in.Ok() && part.records.size() < count) {
        if (auto record = DecodeLogRecord(in)) part.records.push_back(std::move(*record));
    }
    return part;
}

std::optional<LogPart> DecodeLogPart(ByteReader& in) {
    LogPart part = SalvageLogPart(in);
    return in.Ok() ? std::optional(std::move(part)) : std::nullopt;
}

}  // namespace quorvane
