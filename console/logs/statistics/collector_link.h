#pragma once

#include <optional>
#include <string>

#include "platform/address.h"
#include "platform/unique_fd.h"
#include "platform/wakeup.h"
#include "protocol/envelope.h"
#include "protocol/request_codes.h"

namespace quorvane::console {

// A collector's own session with an agent. Every call waits, at most for `timeout` and no longer than `stop` is clear.
class CollectorLink {
public:
    CollectorLink(std::string key, Milliseconds timeout, const Wakeup& stop)
        : key_(std::move(key)), timeout_(timeout), stop_(stop) {}

    // Connects, and asks for the role of a statistics receiver. A refusal of the role shows in the replies that follow.
    [[nodiscard]] bool LogIn(Endpoint agent);
    void LogOut();

    [[nodiscard]] bool SendAgentFrame(Request code, Bytes body = {});
    // None also for a frame that is too long or does not open.
    std::optional<Message> ReceiveAgentFrame();

private:
    bool ReceiveSealed(Bytes& frame, size_t largest_body);

    const std::string key_;
    const Milliseconds timeout_;
    const Wakeup& stop_;
    UniqueFd socket_;
    uint16_t next_request_id_ = 0;
};

}  // namespace quorvane::console
