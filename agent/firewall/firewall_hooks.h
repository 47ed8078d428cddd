#pragma once

#include <functional>

#include "agent/firewall/temp_rules.h"

namespace quorvane::agent {

// Where the facilities that build on the firewall come in. They set these before anything is started.
struct FirewallHooks {
    // Every examined frame, passed or dropped, but none refused as forged. It runs on the frame processor, for which
    // all traffic waits.
    std::function<void(const FwEventRecord&)> frame_seen = [](const FwEventRecord&) {};

    // A user's rule has about two minutes left. No lock is held.
    std::function<void(const UserGrant&)> user_rule_ending = [](const UserGrant&) {};

    // A manager's new rules have been stored; the rest of the installation follows.
    std::function<void()> strategy_stored = [] {};

    // An activation has ended, with the new rules in force or not. The crypto properties may have changed either way.
    std::function<void(bool in_force)> activation_ended = [](bool) {};

    // The address by which VPN partners know this agent. It is asked for under the strategy's lock.
    std::function<uint32_t()> own_vpn_address = [] { return uint32_t{0}; };
};

}  // namespace quorvane::agent
