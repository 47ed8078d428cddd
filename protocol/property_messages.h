#pragma once

#include <optional>
#include <string>
#include <vector>

#include "protocol/alert_receiver.h"
#include "protocol/fw_settings.h"
#include "protocol/ip.h"
#include "protocol/list_message.h"

// Request::LoadFwProperties. Throughout, a switch is on when it is not 0, and the defaults are the system's.
namespace quorvane {

constexpr size_t kMaxMonitoredNetworks = 64;
constexpr size_t kMaxLimitedHosts = 256;

// A watch's action word holds kActionAlert, kActionLog and this bit, which blocks the host for a while.
constexpr uint16_t kActionSuspend = 0x20;

// A watch that counts a host's offences.
struct OffenceWatch {
    uint16_t enabled = 1;
    uint16_t threshold = 5;
    uint16_t window_minutes = 10;
    uint16_t action = kActionAlert;
    uint16_t suspend_minutes = 5;

    bool operator==(const OffenceWatch&) const = default;
};

// The settings that the agent itself acts on.
struct FirewallSettings {
    static constexpr size_t kSize = 50;

    uint16_t time_frame_tolerance = 240;  // minutes outside a host's usual hours
    uint16_t time_frame_alert = 0;
    uint16_t time_window_alert = 1;  // for a frame outside its rule's hours
    uint16_t sort_minutes = 60;
    uint16_t sort_rules = 0;
    OffenceWatch passwords;
    uint16_t short_session_minutes = 1;
    OffenceWatch short_sessions;
    uint16_t traffic_watch = 1;
    uint16_t traffic_minutes = 60;
    uint16_t adapter = 0;  // only kept, like the four log figures
    uint16_t log_keep_seconds = 120;
    uint16_t alert_repeat_seconds = 60;
    uint16_t log_margin = 7;
    uint16_t log_capacity = 2000;
    uint16_t log_period = 30;
    uint16_t connection_keep_minutes = 3;  // a request always carries 3

    bool operator==(const FirewallSettings&) const = default;
};

void EncodeFirewallSettings(ByteWriter& out, const FirewallSettings& settings);
std::optional<FirewallSettings> DecodeFirewallSettings(ByteReader& in);

// The settings block of the console's Properties object.
struct PropertiesSettings {
    static constexpr size_t kSize = 84;

    FirewallSettings firewall;
    FwParams params;
    std::string marker = "OK";  // the console's own

    bool operator==(const PropertiesSettings&) const = default;
};

void EncodePropertiesSettings(ByteWriter& out, const PropertiesSettings& settings);
std::optional<PropertiesSettings> DecodePropertiesSettings(ByteReader& in);

// The addresses that share one traffic quota.
struct LimitedHost {
    static constexpr size_t kSize = 16;

    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t limit = 0;  // bytes in a period
    uint16_t action = 0;
    uint16_t suspend_minutes = 0;

    bool operator==(const LimitedHost&) const = default;
};

void EncodeLimitedHost(ByteWriter& out, const LimitedHost& host);
std::optional<LimitedHost> DecodeLimitedHost(ByteReader& in);

// All that the request carries.
struct FirewallProperties {
    PropertiesSettings settings;
    HalfOpenSettings half_open;
    std::vector<IpNetwork> monitored_networks;
    std::vector<AlertReceiver> alert_receivers;
    std::vector<LimitedHost> limited_hosts;
    std::vector<IpNetwork> spoofing_networks;

    bool operator==(const FirewallProperties&) const = default;
};

// In the order in which they are sent.
enum class PropertyKind : uint16_t {
    General = 1,
    MonitoredNetworks = 2,
    AlertReceivers = 3,
    LimitedHosts = 4,
    SpoofingNetworks = 5,
    End = 250,
};

// The bodies of the whole series.
std::vector<Bytes> EncodePropertyMessages(const FirewallProperties& properties);

struct PropertyMessage {
    PropertyKind kind = PropertyKind::General;
    ListSpan span;
    ByteView items;  // within the body
};

// Refuses an unknown kind, a count beyond the kind's limit, and a length that does not fit the indexes.
std::optional<PropertyMessage> DecodePropertyMessage(ByteView body);

// Puts the items of all messages of one kind into their place in `properties`.
void DecodePropertyItems(PropertyKind kind, ByteView items, FirewallProperties& properties);

}  // namespace quorvane
