#pragma once

#include "agent/core/config_file.h"
#include "agent/firewall/traffic_monitor.h"

namespace quorvane::agent {

struct FirewallState {
    StrategyIdentity strategy;
    FirewallSettings settings;
    FwParams params;
    FilterMode mode = FilterMode::Filtering;
    HalfOpenSettings half_open;
    std::vector<IpNetwork> spoofing_networks;  // newest first

    bool operator==(const FirewallState&) const = default;
};

// What "Filter.ini" holds.
struct FilterFile {
    FirewallState state;
    SavedTempRules temp_rules;
    WatchLists watch_lists;

    bool operator==(const FilterFile&) const = default;
};

const ConfigLayout& FilterFileLayout();
ConfigContents EncodeFilterFile(const FilterFile& file);

// The contents must match the layout. A list is cut at its limit.
FilterFile DecodeFilterFile(const ConfigContents& contents);

}  // namespace quorvane::agent
