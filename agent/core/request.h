#pragma once

#include <any>
#include <functional>
#include <map>
#include <optional>

#include "common/facility.h"
#include "platform/bytes.h"
#include "protocol/request_codes.h"
#include "protocol/roles.h"

namespace quorvane::agent {

// What a handler returns: `return Reply::Ok;` or `return {Reply::Ok, body};`.
struct Answer {
    Answer(Reply reply, Bytes reply_body = {}) : code(reply), body(std::move(reply_body)) {}

    // For a handler that has sent every reply itself.
    static Answer AlreadySent() { return {}; }

    std::optional<Reply> code;
    Bytes body;

private:
    Answer() = default;
};

// What a session remembers about one request code from frame to frame. It goes when the session does.
struct RequestEntry {
    std::optional<uint16_t> applied_id;
    std::any kept;
};
using RequestTable = std::map<Request, RequestEntry>;

// One opened request on its way through a handler, which runs on the session's own thread.
struct RequestContext {
    Request code;
    uint16_t id = 0;  // RequestID: the same in all frames of one request
    ByteView body;
    uint32_t peer = 0;  // the manager's address
    RequestTable& table;

    // Sends one reply at once, ahead of the handler's Answer; false when the manager did not get it.
    std::function<bool(Reply, ByteView)> send;

    // The session's role, and whether it ends with this reply. The session takes over what the handler leaves here.
    Role role = Role::None;
    bool ends_session = false;
    uint16_t version = 0;  // the manager's

    // Whether a request of this code and id has been applied already.
    bool IsRepeat() const { return table[code].applied_id == id; }
    void MarkApplied() { table[code].applied_id = id; }

    // A handler's own state in this session, made on first use: a list being collected, say.
    template <typename State>
    State& Kept(Request owner) {
        std::any& kept = table[owner].kept;
        if (!kept.has_value()) kept.emplace<State>();
        return std::any_cast<State&>(kept);
    }
    template <typename State>
    State& Kept() {
        return Kept<State>(code);
    }
};

using RequestHandler = std::function<Answer(RequestContext&)>;

// The handler is called only for a session whose role allows it, and while the facility is in service.
struct RequestRoute {
    Request code;
    Role role;
    Facility facility;
    RequestHandler handler;
};

}  // namespace quorvane::agent
