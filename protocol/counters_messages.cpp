#include "protocol/counters_messages.h"

#include "protocol/date_time_record.h"
#include "protocol/record_codec.h"

namespace quorvane {
namespace {

constexpr size_t kGapBeforeStrategy = 8;

StrategyIdentity DecodeStrategyAfterGap(ByteReader& in) {
    in.Skip(kGapBeforeStrategy);
    return Field(DecodeStrategyIdentity(in));
}

}  // namespace

void EncodeFwCountersReply(ByteWriter& out, const FwCountersReply& reply) {
    out.U32(reply.dropped).U32(reply.rejected).U32(reply.passed).U32(reply.log_capacity).U32(reply.log_records);
    EncodeFwCounters(out, reply.driver);
    out.U16(static_cast<uint16_t>(reply.mode)).Zeros(kGapBeforeStrategy);
    EncodeStrategyIdentity(out, reply.strategy);
    EncodeDateTime(out, reply.local_time);
}

std::optional<FwCountersReply> DecodeFwCountersReply(ByteReader& in) {
    const FwCountersReply reply{.dropped = in.U32(),
                                .rejected = in.U32(),
                                .passed = in.U32(),
                                .log_capacity = in.U32(),
                                .log_records = in.U32(),
                                .driver = Field(DecodeFwCounters(in)),
                                .mode = static_cast<FilterMode>(in.U16()),
                                .strategy = DecodeStrategyAfterGap(in),
                                .local_time = Field(DecodeDateTime(in))};
    return IfWhole(in, reply);
}

void EncodeNatCountersReply(ByteWriter& out, const NatCountersReply& reply) {
    out.U32(reply.translated).U32(reply.leases_granted).U32(reply.leases_ended).U32(reply.leases_in_use);
    out.U32(reply.log_capacity).U32(reply.log_records);
    EncodeNatCounters(out, reply.driver);
    EncodeStrategyIdentity(out.Zeros(kGapBeforeStrategy), reply.strategy);
}

std::optional<NatCountersReply> DecodeNatCountersReply(ByteReader& in) {
    const NatCountersReply reply{.translated = in.U32(),
                                 .leases_granted = in.U32(),
                                 .leases_ended = in.U32(),
                                 .leases_in_use = in.U32(),
                                 .log_capacity = in.U32(),
                                 .log_records = in.U32(),
                                 .driver = Field(DecodeNatCounters(in)),
                                 .strategy = DecodeStrategyAfterGap(in)};
    return IfWhole(in, reply);
}

}  // namespace quorvane
