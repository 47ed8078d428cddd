#pragma once

#include <array>
#include <atomic>

#include "agent/link/session_table.h"
#include "protocol/envelope.h"

namespace quorvane::agent {

// Prints the requests and replies of the sessions that the operator has chosen ("-f0").
class SessionTrace {
public:
    using Flags = std::array<std::atomic<bool>, kSlotCount>;

    Flags printed;
    Flags polls_printed{};  // otherwise a polled request is only a status line, and its reply is not shown

    SessionTrace() {
        for (auto& flag : printed) flag = true;
    }

    void TraceRequest(const Message& request, size_t slot) const;
    void PrintReply(const Message& reply, size_t slot) const;
};

}  // namespace quorvane::agent
