#include "agent/firewall/firewall_configuration.h"

namespace quorvane::agent {

FirewallState FirewallConfiguration::Get() const {
    const std::lock_guard lock(mutex_);
    return state_;
}

void FirewallConfiguration::Change(const std::function<void(FirewallState&)>& edit) {
    const std::lock_guard lock(mutex_);
    edit(state_);
    monitor_.SetSettings(state_.settings);
    services_.alerts.SetStrategyName(state_.strategy.name);
    services_.alerts.SetRepeatWindow(state_.settings.alert_repeat_seconds);
}

bool FirewallConfiguration::SetSpoofNetworks(std::span<const IpNetwork> networks) {
    Change([&](FirewallState& state) { state.spoofing_networks.assign(networks.rbegin(), networks.rend()); });
    return driver_.ClearFwNetworks() &&
           std::ranges::all_of(networks, [&](const IpNetwork& network) { return driver_.AddFwNetwork(network); });
}

bool FirewallConfiguration::SendParams(FwParams params) {
    const std::lock_guard sending(sending_mutex_);
    return SendWithHeldPorts(params);
}

bool FirewallConfiguration::FollowAgentPorts() {
    const std::lock_guard sending(sending_mutex_);
    return SendWithHeldPorts(Get().params);
}

bool FirewallConfiguration::SendWithHeldPorts(FwParams params) {
    params.agent_tcp_port = services_.state.manager_port;
    params.agent_udp_port = services_.state.udp_port;
    if (!driver_.SetFwParams(params)) return false;
    Change([&](FirewallState& state) { state.params = params; });
    return true;
}

bool FirewallConfiguration::SaveFilterConfiguration() {
    const bool saved = file_.WriteConfigFile([&] {
        return EncodeFilterFile({Get(), temp_rules_.Saved(), monitor_.Lists()});
    });
    save_failed_ = !saved;
    return saved;
}

std::optional<SavedTempRules> FirewallConfiguration::ReadFilterConfiguration() {
    FilterFile saved;
    const bool read = file_.ReadConfigFile([&](const ConfigContents& contents) {
        saved = DecodeFilterFile(contents);
        return true;
    });
    if (!read) return std::nullopt;
    Change([&](FirewallState& state) { state = saved.state; });
    monitor_.Restore(saved.watch_lists);
    std::ranges::reverse(saved.state.spoofing_networks);
    SetSpoofNetworks(saved.state.spoofing_networks);
    return saved.temp_rules;
}

}  // namespace quorvane::agent
