#include "protocol/statistics_messages.h"

#include "protocol/date_time_record.h"
#include "protocol/list_message.h"
#include "protocol/record_codec.h"

namespace quorvane {

void EncodeDayRecord(ByteWriter& out, const DayRecord& record) {
    for (const DateTime& time : {record.day, record.first_frame, record.last_frame}) EncodeDateTime(out, time);
    out.U32(record.sent).U32(record.received).U32(record.total);
    out.U32(record.connection_seconds).U32(record.active_seconds).U32(record.connections);
}

std::optional<DayRecord> DecodeDayRecord(ByteReader& in) {
    const DayRecord record{.day = Field(DecodeDateTime(in)),
                           .first_frame = Field(DecodeDateTime(in)),
                           .last_frame = Field(DecodeDateTime(in)),
                           .sent = in.U32(),
                           .received = in.U32(),
                           .total = in.U32(),
                           .connection_seconds = in.U32(),
                           .active_seconds = in.U32(),
                           .connections = in.U32()};
    return IfWhole(in, record);
}

void EncodeDaySummary(ByteWriter& out, const DaySummary& summary) {
    EncodeDayRecord(out.U32(summary.host), summary.day);
}

std::optional<DaySummary> DecodeDaySummary(ByteReader& in) {
    const DaySummary summary{.host = in.U32(), .day = Field(DecodeDayRecord(in))};
    return IfWhole(in, summary);
}

void EncodeHostConnection(ByteWriter& out, const HostConnection& connection) {
    EncodeConnectionEnds(out, connection.ends);
    out.U32(connection.closed);
    EncodeConnectionBytes(out, connection.bytes);
    EncodeDateTime(out, connection.first_seen);
    EncodeDateTime(out, connection.last_activity);
}

std::optional<HostConnection> DecodeHostConnection(ByteReader& in) {
    const HostConnection connection{.ends = Field(DecodeConnectionEnds(in)),
                                    .closed = in.U32() != 0,
                                    .bytes = Field(DecodeConnectionBytes(in)),
                                    .first_seen = Field(DecodeDateTime(in)),
                                    .last_activity = Field(DecodeDateTime(in))};
    return IfWhole(in, connection);
}

Bytes EncodeStatisticsMessage(const StatisticsMessage& message) {
    const StatisticsQuery& query = message.query;
    ByteWriter out;
    EncodeDateTime(out, query.from);
    EncodeDateTime(out, query.to);
    out.U32(static_cast<uint32_t>(query.kind)).U32(query.host).U32(query.only_that_host);
    out.U16(query.total).U16(query.last);
    for (const DaySummary& summary : message.days) EncodeDaySummary(out, summary);
    for (const HostConnection& connection : message.connections) EncodeHostConnection(out, connection);
    return out.Take();
}

std::optional<StatisticsMessage> DecodeStatisticsMessage(ByteView body) {
    ByteReader in(body);
    StatisticsMessage message{.query = {.from = Field(DecodeDateTime(in)),
                                        .to = Field(DecodeDateTime(in)),
                                        .kind = static_cast<StatisticsKind>(in.U32()),
                                        .host = in.U32(),
                                        .only_that_host = in.U32() == 1,
                                        .total = in.U16(),
                                        .last = in.U16() != 0}};
    switch (message.query.kind) {
        case StatisticsKind::DaySummaries: message.days = DecodeRest(in, DecodeDaySummary); break;
        case StatisticsKind::Connections: message.connections = DecodeRest(in, DecodeHostConnection); break;
        default: in.Fail();
    }
    return IfWhole(in, std::move(message));
}

}  // namespace quorvane
