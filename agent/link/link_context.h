#pragma once

#include <atomic>

#include "agent/core/agent_facility.h"
#include "agent/link/dispatcher.h"
#include "agent/link/session_table.h"
#include "agent/link/session_trace.h"
#include "protocol/envelope.h"

namespace quorvane::agent {

// What the listener and all sessions share.
struct LinkContext {
    // Serves the requests about sessions and the log; the facilities' routes are added to `dispatcher`.
    explicit LinkContext(const AgentServices& services);

    // A reply repeats the request's codes and nothing else of its header, which is as the peer chose it.
    Message ReplyTo(const MessageHeader& request, Reply code, ByteView body) const;
    Bytes Seal(const Message& message, KeyText key) const;

    const AgentServices agent;
    Dispatcher dispatcher;
    SessionTable sessions;
    SessionTrace trace;
    std::atomic<bool> manager_activity = false;  // since the listener's last self-test
};

}  // namespace quorvane::agent
