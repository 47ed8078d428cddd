#include "protocol/property_messages.h"

#include "protocol/record_codec.h"

namespace quorvane {
namespace {

constexpr size_t kMarkerSize = 10;
constexpr size_t kRoomForItems = 4040;
constexpr size_t kGeneralSize = PropertiesSettings::kSize + HalfOpenSettings::kSize;
constexpr size_t kMonitoredSize = IpNetwork::kSize + sizeof(uint32_t);

struct KindLimits {
    PropertyKind kind;
    size_t item_size;
    size_t fewest;
    size_t most;
};

constexpr KindLimits kKinds[] = {
    {PropertyKind::General, kGeneralSize, 1, 1},
    {PropertyKind::MonitoredNetworks, kMonitoredSize, 0, kMaxMonitoredNetworks},
    {PropertyKind::AlertReceivers, AlertReceiver::kSize, 0, AlertReceiver::kMaxCount},
    {PropertyKind::LimitedHosts, LimitedHost::kSize, 0, kMaxLimitedHosts},
    {PropertyKind::SpoofingNetworks, IpNetwork::kSize, 0, kMaxSpoofingNetworks},
    {PropertyKind::End, 0, 0, 0},
};

const KindLimits* LimitsOf(PropertyKind kind) {
    const auto* found = std::ranges::find(kKinds, kind, &KindLimits::kind);
    return found == std::end(kKinds) ? nullptr : found;
}

// The words of the block in their stored order, for encoder and decoder alike.
template <typename Settings>
auto WordsOf(Settings& s) {
    return std::array{&s.time_frame_tolerance,
                      &s.time_frame_alert,
                      &s.time_window_alert,
                      &s.sort_minutes,
                      &s.sort_rules,
                      &s.passwords.threshold,
                      &s.passwords.action,
                      &s.passwords.suspend_minutes,
                      &s.passwords.enabled,
                      &s.passwords.window_minutes,
                      &s.short_session_minutes,
                      &s.short_sessions.enabled,
                      &s.short_sessions.action,
                      &s.short_sessions.suspend_minutes,
                      &s.short_sessions.window_minutes,
                      &s.short_sessions.threshold,
                      &s.traffic_watch,
                      &s.traffic_minutes,
                      &s.adapter,
                      &s.log_keep_seconds,
                      &s.alert_repeat_seconds,
                      &s.log_margin,
                      &s.log_capacity,
                      &s.log_period,
                      &s.connection_keep_minutes};
}

void EncodeGeneral(ByteWriter& out, const FirewallProperties& properties) {
    PropertiesSettings settings = properties.settings;
    settings.firewall.connection_keep_minutes = FirewallSettings{}.connection_keep_minutes;
    EncodePropertiesSettings(out, settings);
    EncodeHalfOpenSettings(out, properties.half_open);
}

void EncodeMonitoredNetwork(ByteWriter& out, const IpNetwork& network) {
    EncodeIpNetwork(out, network);
    out.U32(0);
}

std::optional<IpNetwork> DecodeMonitoredNetwork(ByteReader& in) {
    const IpNetwork network = Field(DecodeIpNetwork(in));
    in.Skip(sizeof(uint32_t));
    return IfWhole(in, network);
}

void EncodeHead(ByteWriter& out, PropertyKind kind, const ListSpan& span) {
    EncodeListSpan(out.U16(static_cast<uint16_t>(kind)), span);
}

template <typename Item>
void AppendKind(std::vector<Bytes>& bodies, PropertyKind kind, std::span<const Item> items,
                RecordEncoder<Item> encode) {
    const auto begin = [kind](ByteWriter& out, const ListSpan& span) { EncodeHead(out, kind, span); };
    for (Bytes& body : SplitList(items, kRoomForItems / LimitsOf(kind)->item_size, encode, begin)) {
        bodies.push_back(std::move(body));
    }
}

}  // namespace

void EncodeFirewallSettings(ByteWriter& out, const FirewallSettings& settings) {
    for (const uint16_t* word : WordsOf(settings)) out.U16(*word);
}

std::optional<FirewallSettings> DecodeFirewallSettings(ByteReader& in) {
    FirewallSettings settings;
    for (uint16_t* word : WordsOf(settings)) *word = in.U16();
    return IfWhole(in, settings);
}

void EncodePropertiesSettings(ByteWriter& out, const PropertiesSettings& settings) {
    EncodeFirewallSettings(out, settings.firewall);
    EncodeFwParams(out, settings.params);
    out.Text(settings.marker, kMarkerSize);
}

std::optional<PropertiesSettings> DecodePropertiesSettings(ByteReader& in) {
    return IfWhole(
        in, PropertiesSettings{Field(DecodeFirewallSettings(in)), Field(DecodeFwParams(in)), in.Text(kMarkerSize)});
}

void EncodeLimitedHost(ByteWriter& out, const LimitedHost& host) {
    out.U32(host.first).U32(host.last).U32(host.limit).U16(host.action).U16(host.suspend_minutes);
}

std::optional<LimitedHost> DecodeLimitedHost(ByteReader& in) {
    return IfWhole(in, LimitedHost{in.U32(), in.U32(), in.U32(), in.U16(), in.U16()});
}

std::vector<Bytes> EncodePropertyMessages(const FirewallProperties& properties) {
    using enum PropertyKind;
    std::vector<Bytes> bodies;
    AppendKind<FirewallProperties>(bodies, General, {&properties, 1}, EncodeGeneral);
    AppendKind<IpNetwork>(bodies, MonitoredNetworks, properties.monitored_networks, EncodeMonitoredNetwork);
    AppendKind<AlertReceiver>(bodies, AlertReceivers, properties.alert_receivers, EncodeAlertReceiver);
    AppendKind<LimitedHost>(bodies, LimitedHosts, properties.limited_hosts, EncodeLimitedHost);
    AppendKind<IpNetwork>(bodies, SpoofingNetworks, properties.spoofing_networks, EncodeIpNetwork);
    ByteWriter end;
    EncodeHead(end, End, ListSpan{});
    bodies.push_back(end.Take());
    return bodies;
}

std::optional<PropertyMessage> DecodePropertyMessage(ByteView body) {
    ByteReader in(body);
    const auto kind = static_cast<PropertyKind>(in.U16());
    const std::optional<ListSpan> span = DecodeListSpan(in);
    const KindLimits* limits = LimitsOf(kind);
    if (!span || limits == nullptr || span->total < limits->fewest || span->total > limits->most) return std::nullopt;
    if (in.Remaining() != span->Count() * limits->item_size) return std::nullopt;
    return PropertyMessage{kind, *span, in.Rest()};
}

void DecodePropertyItems(PropertyKind kind, ByteView items, FirewallProperties& properties) {
    using enum PropertyKind;
    ByteReader in(items);
    switch (kind) {
        case General:
            properties.settings = Field(DecodePropertiesSettings(in));
            properties.half_open = Field(DecodeHalfOpenSettings(in));
            break;
        case MonitoredNetworks: properties.monitored_networks = DecodeRest(in, DecodeMonitoredNetwork); break;
        case AlertReceivers: properties.alert_receivers = DecodeRest(in, DecodeAlertReceiver); break;
        case LimitedHosts: properties.limited_hosts = DecodeRest(in, DecodeLimitedHost); break;
        case SpoofingNetworks: properties.spoofing_networks = DecodeRest(in, DecodeIpNetwork); break;
        case End: break;
    }
}

}  // namespace quorvane
