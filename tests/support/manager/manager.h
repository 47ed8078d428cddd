#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/address.h"
#include "protocol/alert_record.h"
#include "protocol/envelope.h"
#include "protocol/log_record.h"
#include "protocol/request_codes.h"
#include "protocol/session_bodies.h"
#include "tests/support/lab/host.h"

namespace quorvane {

inline std::ostream& operator<<(std::ostream& out, Reply code) {
    return out << static_cast<int>(code) << " (" << ReplyText(code) << ")";
}

}  // namespace quorvane

namespace quorvane::test {

// The key of an agent that has never been given one.
std::string DefaultKey();

struct Response {
    Reply code;
    Bytes body;
    MessageHeader header;
    Bytes frame;  // as it arrived
};

// A manager that speaks the agent's link. Whatever breaks the conversation (no connection, no reply, a reply that does
// not open) throws, so a test states only what it expects.
class Manager {
public:
    // Connects, and does not log in yet.
    Manager(const Host& from, Endpoint agent, std::string key = DefaultKey());

    Response LogIn(Role role);
    void LogInAsCommander(std::string_view password = "secret");
    void LogOut();

    // One frame under a new request id, and its first reply.
    Response Ask(Request code, ByteView body = {});

    // The frames of one request, and the reply code of each.
    std::vector<Reply> AskInParts(Request code, const std::vector<Bytes>& bodies);

    // One frame, and its replies for as long as their code is `more`, and the one after.
    std::vector<Response> Collect(Request code, ByteView body, Reply more);

    // Takes records out of the log; 0 means all.
    std::vector<LogRecord> FetchLog(uint32_t count = 0);

    // The output of a console command, in a remote-diagnostics session.
    std::string Diagnose(std::string_view command);

    // Alerts are set aside while replies are awaited. This gives the oldest, waiting for one if need be.
    AlertRecord NextAlert();
    // The same, as the frame that carried it.
    Message NextAlertFrame();
    size_t AlertsSetAside() const { return alerts_.size(); }

    // For conversations that the above cannot hold.
    Message NewRequest(Request code, ByteView body = {});
    Bytes Seal(const Message& message) const;
    void SendBytes(ByteView bytes);
    Response Exchange(const Message& request);
    Response NextReply();
    [[nodiscard]] bool WaitForHangUp();
    void SetKey(std::string key) { key_ = std::move(key); }

private:
    // None for an alert, which is set aside.
    std::optional<Response> ReceiveOne();

    UniqueFd socket_;
    std::string key_;
    uint16_t next_id_ = 0;
    std::deque<Message> alerts_;
};

std::vector<LogId> IdsOf(const std::vector<LogRecord>& records);

}  // namespace quorvane::test
