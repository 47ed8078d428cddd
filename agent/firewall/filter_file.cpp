#include "agent/firewall/filter_file.h"

#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

enum FieldIndex { kTempRulesCountedAt, kReserved, kStrategy, kSettings, kParams, kMode, kHalfOpen };
enum ListIndex { kTempRules, kLimitedHosts, kMonitoredNetworks, kSpoofingNetworks };

template <typename Record>
std::vector<Bytes> EncodeEach(RecordEncoder<Record> encode, const std::vector<Record>& records) {
    std::vector<Bytes> list;
    list.reserve(records.size());
    for (const Record& record : records) list.push_back(Encoded(encode, record));
    return list;
}

template <typename Record>
std::vector<Record> DecodeEach(RecordDecoder<Record> decode, const std::vector<Bytes>& list, size_t limit) {
    std::vector<Record> records;
    for (size_t i = 0; i < std::min(list.size(), limit); ++i) records.push_back(Field(Decoded(decode, list[i])));
    return records;
}

}  // namespace

const ConfigLayout& FilterFileLayout() {
    static const ConfigLayout layout{
        .name = "Filter.ini",
        .temporary_name = "Filter.f$i",
        // The first two are the writer's: the time up to which the temporary rules' minutes are counted, which earlier
        // releases left 0 and do not read, and a reserved one.
        .field_sizes = {4, 10, StrategyIdentity::kSize, FirewallSettings::kSize, FwParams::kSize, sizeof(FilterMode),
                        HalfOpenSettings::kSize},
        .record_sizes = {TempRule::kSize, TrafficQuota::kSize, IpNetwork::kSize, IpNetwork::kSize},
    };
    return layout;
}

ConfigContents EncodeFilterFile(const FilterFile& file) {
    const FirewallState& state = file.state;
    return {
        .fields = {ByteWriter().U32(file.temp_rules.counted_at).Take(), Bytes(),
                   Encoded(EncodeStrategyIdentity, state.strategy), Encoded(EncodeFirewallSettings, state.settings),
                   Encoded(EncodeFwParams, state.params), ByteWriter().U16(static_cast<uint16_t>(state.mode)).Take(),
                   Encoded(EncodeHalfOpenSettings, state.half_open)},
        .lists = {EncodeEach(EncodeTempRule, file.temp_rules.rules),
                  EncodeEach(EncodeTrafficQuota, file.watch_lists.limited_hosts),
                  EncodeEach(EncodeIpNetwork, file.watch_lists.monitored_networks),
                  EncodeEach(EncodeIpNetwork, state.spoofing_networks)},
    };
}

FilterFile DecodeFilterFile(const ConfigContents& contents) {
    const auto& [fields, lists] = contents;
    return {
        .state = {.strategy = Field(Decoded(DecodeStrategyIdentity, fields[kStrategy])),
                  .settings = Field(Decoded(DecodeFirewallSettings, fields[kSettings])),
                  .params = Field(Decoded(DecodeFwParams, fields[kParams])),
                  .mode = FilterMode{ByteReader(fields[kMode]).U16()},
                  .half_open = Field(Decoded(DecodeHalfOpenSettings, fields[kHalfOpen])),
                  .spoofing_networks = DecodeEach(DecodeIpNetwork, lists[kSpoofingNetworks], kMaxSpoofingNetworks)},
        .temp_rules = {.rules = DecodeEach(DecodeTempRule, lists[kTempRules], kMaxFwRules),
                       .counted_at = ByteReader(fields[kTempRulesCountedAt]).U32()},
        .watch_lists = {DecodeEach(DecodeTrafficQuota, lists[kLimitedHosts], kMaxLimitedHosts),
                        DecodeEach(DecodeIpNetwork, lists[kMonitoredNetworks], kMaxMonitoredNetworks)},
    };
}

}  // namespace quorvane::agent
