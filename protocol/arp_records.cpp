#include "protocol/arp_records.h"

#include "protocol/record_codec.h"

namespace quorvane {
namespace {

void EncodeArpRange(ByteWriter& out, const ArpRange& range) {
    out.U32(range.first).U32(range.last).U32(range.answer);
}

std::optional<ArpRange> DecodeArpRange(ByteReader& in) {
    return IfWhole(in, ArpRange{.first = in.U32(), .last = in.U32(), .answer = in.U32() == 1});
}

void EncodeArpLogEntry(ByteWriter& out, const ArpLogEntry& entry) {
    out.U32(static_cast<uint32_t>(entry.kind)).U32(entry.sender).U32(entry.target).U32(entry.written);
    out.Append(entry.sender_hardware).Append(entry.target_hardware);
}

std::optional<ArpLogEntry> DecodeArpLogEntry(ByteReader& in) {
    return IfWhole(in, ArpLogEntry{.kind = ArpRewrite{in.U32()},
                                   .sender = in.U32(),
                                   .target = in.U32(),
                                   .written = in.U32(),
                                   .sender_hardware = in.Array<sizeof(MacAddress)>(),
                                   .target_hardware = in.Array<sizeof(MacAddress)>()});
}

}  // namespace

void EncodeArpDriverConfig(ByteWriter& out, const ArpDriverConfig& config) {
    out.U32(config.virtual_router).U32(config.real_router).U32(config.own_address);
    out.U32(static_cast<uint32_t>(config.ranges.size())).U32(config.configured).U32(config.default_answer);
    EncodeFixedTable(out, config.ranges, ArpDriverConfig::kMaxRanges, EncodeArpRange);
}

std::optional<ArpDriverConfig> DecodeArpDriverConfig(ByteReader& in) {
    ArpDriverConfig config{.virtual_router = in.U32(), .real_router = in.U32(), .own_address = in.U32()};
    const size_t count = in.U32();
    config.configured = in.U32() != 0;
    config.default_answer = in.U32() == 1;
    config.ranges = DecodeFixedTable(in, count, ArpDriverConfig::kMaxRanges, DecodeArpRange);
    return IfWhole(in, std::move(config));
}

void EncodeArpFrameLog(ByteWriter& out, const ArpFrameLog& log) {
    out.U32(log.rewrites);
    EncodeFixedTable(out, log.entries, ArpFrameLog::kMaxEntries, EncodeArpLogEntry);
}

std::optional<ArpFrameLog> DecodeArpFrameLog(ByteReader& in) {
    ArpFrameLog log{.rewrites = in.U32()};
    const size_t stored = std::min<size_t>(log.rewrites, ArpFrameLog::kMaxEntries);
    log.entries = DecodeFixedTable(in, stored, ArpFrameLog::kMaxEntries, DecodeArpLogEntry);
    return IfWhole(in, std::move(log));
}

}  // namespace quorvane
