#include "protocol/nat_event.h"

#include "protocol/record_codec.h"

namespace quorvane {
namespace {

NatCounters::Frames ReadFrames(ByteReader& in) {
    return {.examined = in.U32(), .passed = in.U32(), .dropped = in.U32(), .translated = in.U32(), .failed = in.U32()};
}

}  // namespace

void EncodeNatCounters(ByteWriter& out, const NatCounters& counters) {
    for (const NatCounters::Frames& side : {counters.outbound, counters.inbound}) {
        out.U32(side.examined).U32(side.passed).U32(side.dropped).U32(side.translated).U32(side.failed);
    }
    out.U32(counters.leases_in_use).U32(counters.leases_taken_over);
    out.U32(counters.leases_expired).U32(counters.leases_granted);
}

std::optional<NatCounters> DecodeNatCounters(ByteReader& in) {
    return IfWhole(in, NatCounters{.outbound = ReadFrames(in),
                                   .inbound = ReadFrames(in),
                                   .leases_in_use = in.U32(),
                                   .leases_taken_over = in.U32(),
                                   .leases_expired = in.U32(),
                                   .leases_granted = in.U32()});
}

void EncodeNatEventRecord(ByteWriter& out, const NatEventRecord& record) {
    out.U32(record.first_address).U16(record.first_port).U32(record.second_address).U16(record.second_port);
    out.U16(record.total_length).U16(record.protocol_code).U8(static_cast<uint8_t>(record.type));
    out.U8(static_cast<uint8_t>(record.kind)).U8(record.tag).U8(0);
}

std::optional<NatEventRecord> DecodeNatEventRecord(ByteReader& in) {
    const NatEventRecord record{.first_address = in.U32(),
                                .first_port = in.U16(),
                                .second_address = in.U32(),
                                .second_port = in.U16(),
                                .total_length = in.U16(),
                                .protocol_code = in.U16(),
                                .type = NatEventType{in.U8()},
                                .kind = NatKind{in.U8()},
                                .tag = in.U8()};
    in.Skip(1);
    return IfWhole(in, record);
}

void EncodeNatEventBuffer(ByteWriter& out, const NatEventBuffer& buffer) {
    out.U32(static_cast<uint32_t>(buffer.records.size())).U32(buffer.leases).U32(buffer.address_pairs);
    out.U32(buffer.port_entries).U32(buffer.sequence_deltas).U32(buffer.held_fragments);
    EncodeFixedTable(out, buffer.records, NatEventBuffer::kMaxRecords, EncodeNatEventRecord);
}

std::optional<NatEventBuffer> DecodeNatEventBuffer(ByteReader& in) {
    const size_t count = in.U32();
    return IfWhole(
        in, NatEventBuffer{.leases = in.U32(),
                           .address_pairs = in.U32(),
                           .port_entries = in.U32(),
                           .sequence_deltas = in.U32(),
                           .held_fragments = in.U32(),
                           .records = DecodeFixedTable(in, count, NatEventBuffer::kMaxRecords, DecodeNatEventRecord)});
}

Bytes NatEventRequest(uint32_t wanted) {
    return ByteWriter().U32(wanted).PadTo(NatEventBuffer::kSize).Take();
}

}  // namespace quorvane
