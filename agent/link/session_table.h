#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <variant>

#include "platform/address.h"
#include "platform/wakeup.h"
#include "protocol/request_codes.h"
#include "protocol/session_bodies.h"

namespace quorvane::agent {

constexpr size_t kListenerSlot = 0;  // no session: refused log-ins are traced under this number
constexpr size_t kCommanderSlot = 1;
constexpr size_t kLastManagerSlot = 8;
constexpr size_t kServiceSlot = 9;  // remote diagnostics, or the listener's self-test
constexpr size_t kSlotCount = 10;

// A manager's connection, as its own thread, the alert sender and the console share it.
class SessionSlot {
public:
    SessionSlot(size_t slot_number, UniqueFd socket, uint32_t peer_address, Role first_role, uint32_t now)
        : number(slot_number),
          peer(peer_address),
          login_time(now),
          role(first_role),
          last_request_time(now),
          socket_(std::move(socket)) {}

    const size_t number;
    const uint32_t peer;
    const uint32_t login_time;
    std::atomic<Role> role;
    std::atomic<Request> last_request = Request::LogIn;
    std::atomic<uint32_t> last_request_time;
    std::atomic<Milliseconds> idle_until{};  // in uptime

    int Socket() const { return socket_.Get(); }

    // Frames never interleave. A manager that takes no more data loses its session. No alert goes out ahead of the
    // reply to the log-in.
    bool SendReply(ByteView frame);
    bool SendAlert(ByteView frame);

    void Break() { broken_.Set(); }
    const Wakeup& Broken() const { return broken_; }

    // The session is over, though its thread may not have noticed yet.
    bool IsEnding() const;

private:
    bool Send(ByteView frame, Milliseconds limit);

    UniqueFd socket_;
    std::timed_mutex send_lock_;
    bool welcomed_ = false;  // under the send lock
    Wakeup broken_;
};

struct Refusal {
    Reply code;
    std::string reason;
    Bytes body;
};

// Who is logged in, and in which slot.
class SessionTable {
public:
    using Slots = std::array<std::shared_ptr<SessionSlot>, kSlotCount>;

    // A free slot for the role. Only the accept thread fills slots, so it stays free until that thread occupies it.
    std::variant<size_t, Refusal> ChooseSlot(Role role);
    void Occupy(const std::shared_ptr<SessionSlot>& session);
    void ResetSessionSlot(size_t number);

    Slots Snapshot() const;
    Bytes BuildSessionList(size_t last_slot) const;

private:
    std::variant<size_t, Refusal> ChooseAmongFree(Role role) const;
    void AwaitEndingSessions();
    Refusal Refuse(Reply code, std::string_view reason, size_t last_listed) const;

    mutable std::mutex mutex_;
    std::condition_variable freed_;
    Slots slots_;
};

}  // namespace quorvane::agent
