#pragma once

#include <optional>
#include <vector>

#include "console/shell/object_type.h"
#include "console/shell/result.h"

namespace quorvane::console {

class ObjectStore;

// What the store and the agent object need to know of the objects that console/strategy defines.
class StrategyObjects {
public:
    virtual ~StrategyObjects() = default;

    // The ids that a stored firewall strategy, NAT strategy or properties object names.
    virtual std::vector<ObjectId> NamedObjects(ObjectStore& store, ObjectId id, ObjectType type) const = 0;

    // The capacity of the agent's log in a properties object; nothing if that cannot be loaded.
    virtual std::optional<uint16_t> LogCapacity(ObjectStore& store, ObjectId properties) const = 0;

    // Copies an agent's two polling values into a properties object and saves it. One that cannot be loaded is Ok.
    virtual Result SavePolling(ObjectStore& store, ObjectId properties, uint16_t polling_interval,
                               uint16_t log_entries_before_reading) const = 0;
};

}  // namespace quorvane::console
