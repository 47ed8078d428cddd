#include "protocol/nat_messages.h"

#include "protocol/record_codec.h"

namespace quorvane {
namespace {

constexpr size_t kNameLength = 9;
constexpr size_t kRoomForEntries = 4016;

StrategyLabel WithShortName(StrategyLabel strategy) {
    strategy.name = strategy.name.substr(0, kNameLength);
    return strategy;
}

void EncodeStaticEntry(ByteWriter& out, const NatStaticEntry& entry) {
    out.U32(entry.local).U16(entry.host).U16(entry.network);
}

std::optional<NatStaticEntry> DecodeStaticEntry(ByteReader& in) {
    const NatStaticEntry entry{.local = in.U32(), .host = in.U16(), .network = in.U16()};
    if (entry.host >= kNatHostsPerNetwork || entry.network >= kNatNetworks) in.Fail();
    return IfWhole(in, entry);
}

std::optional<NatDynamicRange> DecodeDynamicEntry(ByteReader& in) {
    const std::optional<NatDynamicRange> range = DecodeNatDynamicRange(in);
    const bool fits = range && std::max(range->first_host, range->last_host) < kNatHostsPerNetwork;
    return fits ? range : std::nullopt;
}

template <typename Entry>
std::vector<Bytes> EncodeList(const StrategyLabel& strategy, std::span<const Entry> entries,
                              RecordEncoder<Entry> encode) {
    return SplitList(entries, kRoomForEntries / Entry::kSize, encode, [&](ByteWriter& out, const ListSpan& span) {
        EncodeListHead(out, {WithShortName(strategy), span});
    });
}

}  // namespace

Bytes EncodeNatMainMessage(const NatMainMessage& message) {
    ByteWriter out;
    EncodeStrategyLabel(out, WithShortName(message.strategy));
    EncodeNatMainSettings(out, message.settings);
    return out.Take();
}

std::optional<NatMainMessage> DecodeNatMainMessage(ByteView body) {
    if (body.size() != StrategyLabel::kSize + NatMainSettings::kSize) return std::nullopt;
    ByteReader in(body);
    return IfWhole(in, NatMainMessage{Field(DecodeStrategyLabel(in)), Field(DecodeNatMainSettings(in))});
}

std::vector<Bytes> EncodeNatStaticsMessages(const StrategyLabel& strategy, std::span<const NatStaticEntry> entries) {
    return EncodeList(strategy, entries, EncodeStaticEntry);
}

std::optional<ListMessage<NatStaticEntry>> DecodeNatStaticsMessage(ByteView body) {
    return DecodeListMessage(body, ListHead::kSize, kMaxNatStaticEntries, DecodeStaticEntry);
}

std::vector<Bytes> EncodeNatDynamicsMessages(const StrategyLabel& strategy, std::span<const NatDynamicRange> ranges) {
    return EncodeList(strategy, ranges, EncodeNatDynamicRange);
}

std::optional<ListMessage<NatDynamicRange>> DecodeNatDynamicsMessage(ByteView body) {
    return DecodeListMessage(body, ListHead::kSize, kMaxNatDynamicRanges, DecodeDynamicEntry);
}

std::vector<Bytes> EncodeNatOneAddressMessages(const StrategyLabel& strategy, std::span<const NatSingleRange> ranges) {
    return EncodeList(strategy, ranges, EncodeNatSingleRange);
}

std::optional<ListMessage<NatSingleRange>> DecodeNatOneAddressMessage(ByteView body) {
    return DecodeListMessage(body, ListHead::kSize, kMaxNatSingleRanges, DecodeNatSingleRange);
}

}  // namespace quorvane
