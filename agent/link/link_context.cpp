#include "agent/link/link_context.h"

#include "agent/link/log_requests.h"
#include "agent/link/session_requests.h"
#include "common/tasks.h"

namespace quorvane::agent {

LinkContext::LinkContext(const AgentServices& services) : agent(services), dispatcher(services.state) {
    dispatcher.Add(SessionRoutes(agent, sessions));
    dispatcher.Add(LogRoutes(agent.log));
}

Message LinkContext::ReplyTo(const MessageHeader& request, Reply code, ByteView body) const {
    const bool bare = code == Reply::IncorrectData || code == Reply::DecryptionFailed;
    return {.header = {.request_id = request.request_id,
                       .sync_code = static_cast<uint16_t>(code),
                       .record_id = request.record_id,
                       .facilities = agent.state.active_facilities},
            .body = bare ? Bytes() : ToBytes(body)};
}

Bytes LinkContext::Seal(const Message& message, KeyText key) const {
    return SealAgentFrame(message, key, our_time(agent.clock)).value_or(Bytes());
}

}  // namespace quorvane::agent
