#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "protocol/request_codes.h"

namespace quorvane::console {

// One request: the bodies of its messages, in sending order.
struct RequestMessages {
    Request code;
    std::vector<Bytes> bodies = std::vector<Bytes>(1);
};

// The requests that make up one command. Each is sent when the agent has accepted the one before.
using Command = std::vector<RequestMessages>;

struct CommandResult {
    enum class Kind {
        Done,
        Refused,       // by the agent
        NotBuilt,      // the strategy, or an object that it names, is not in order
        BadPartners,   // likewise for a VPN partner
        NoEncryption,  // the agent has not said yet what it can do
        LinkLost,
        TimedOut,
    };

    Kind kind = Kind::Done;
    std::string reason = {};  // of a failure, for the administrator

    static CommandResult LinkLost() { return {Kind::LinkLost, "Communication error"}; }

    bool Succeeded() const { return kind == Kind::Done; }
};

// Is told how a command ended: exactly once, and possibly before the call that started it returns.
using CommandDone = std::function<void(const CommandResult& result)>;

}  // namespace quorvane::console
