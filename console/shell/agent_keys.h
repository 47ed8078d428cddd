#pragma once

#include <optional>
#include <string>

#include "common/date_time.h"
#include "console/shell/object_store.h"

// The plain keys of an agent's section, for those who need them without loading the agent.

namespace quorvane::console {

// Both are empty when the key is missing.
std::string ReadAgentInternetIP(const ObjectStore& store, ObjectId agent);
std::string ReadAgentEntity(const ObjectStore& store, ObjectId agent);

// Like every write here, these refuse an id that is no agent.
Result WriteAgentInternetIP(ObjectStore& store, ObjectId agent, std::string_view address);
Result WriteAgentEntity(ObjectStore& store, ObjectId agent, std::string_view vpn_id);

// The VPN ID as it goes to agents: its first 15 characters. Both ends of a tunnel derive their key from this much.
std::string GetAgentEntity(const ObjectStore& store, ObjectId agent);

// When the agent's statistics were last collected, to the minute.
Result SaveAgentStatisticsTimes(ObjectStore& store, ObjectId agent, const DateTime& time);
std::optional<DateTime> LoadAgentStatisticsTimes(const ObjectStore& store, ObjectId agent);

}  // namespace quorvane::console
