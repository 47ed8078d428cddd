#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/shell/object_type.h"

namespace quorvane::console {

enum class InstallResult {
    Installed,
    Failed,        // a request could not be built or was refused, or the link was lost
    NoEncryption,  // the strategy holds encryption rules and the agent cannot encrypt
};

// An agent, as far as installing a firewall strategy on it goes.
class InstallTarget {
public:
    // `reason` tells the administrator what went wrong; it may be empty.
    using Done = std::function<void(InstallResult result, const std::string& reason)>;

    virtual ~InstallTarget() = default;

    virtual ObjectId AgentId() const = 0;
    virtual std::string AgentName() const = 0;
    virtual bool IsConnected() const = 0;
    virtual bool IsCommander() const = 0;
    virtual bool HasFirewall() const = 0;

    // Sends the stored strategy with all that belongs to it. However that ends, `done` is called exactly once, on the
    // windows' thread and possibly before this returns.
    virtual void InstallStrategy(ObjectId strategy, Done done) = 0;
};

// The agents whose windows are open, frontmost first. A window may close at any time, so the answer is not kept.
using GetAgentWindows = std::function<std::vector<InstallTarget*>()>;

}  // namespace quorvane::console
