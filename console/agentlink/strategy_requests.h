#pragma once

#include <variant>

#include "console/agentlink/command.h"
#include "console/shell/object_store.h"

// An installation is built whole before any of it is sent, so a strategy that is not in order leaves the agent as it
// was.
namespace quorvane::console {

// The command, or why there is none.
using BuiltCommand = std::variant<Command, CommandResult>;

// Agents up to this version know no commander password and no anti-spoofing list.
constexpr uint16_t kOldAgentVersion = 0x0210;

// The rules, the authentication rules and VPN partners if there are any, and the properties, which activate it all.
// `agent_version` is 0 before the first log-in.
BuiltCommand BuildFirewallInstallation(ObjectStore& store, ObjectId strategy, ObjectId agent, uint16_t agent_version);

// The main settings and the three lists of assignments.
BuiltCommand BuildNatInstallation(ObjectStore& store, ObjectId strategy);

}  // namespace quorvane::console
