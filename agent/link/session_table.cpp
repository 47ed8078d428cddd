#include "agent/link/session_table.h"

#include <poll.h>

#include <algorithm>
#include <span>

#include "platform/socket.h"

namespace quorvane::agent {
namespace {

constexpr Milliseconds kReplyLimit{30000};
constexpr Milliseconds kAlertLimit{1500};  // the other managers wait meanwhile
constexpr Milliseconds kEndingLimit{1500};
constexpr size_t kFirstSharedSlot = kCommanderSlot + 1;
constexpr ptrdiff_t kMaxSharedAlertReceivers = 5;  // the two other shared slots are kept for statistics
constexpr std::string_view kNoFreeSlot = "There's no free slot for a new session";

bool WantsCommanderSlot(Role role) {
    return (static_cast<uint32_t>(role) & static_cast<uint32_t>(Role::CommanderPretender)) != 0;
}

bool ReceivesAlerts(const std::shared_ptr<SessionSlot>& session) {
    return session && RoleAllows(session->role, Role::AlertReceiver);
}

}  // namespace

bool SessionSlot::SendReply(ByteView frame) {
    const std::lock_guard lock(send_lock_);
    welcomed_ = true;
    return Send(frame, kReplyLimit);
}

bool SessionSlot::SendAlert(ByteView frame) {
    // By the system clock, since the thread sanitizer does not see a lock that is timed by the steady one.
    const std::unique_lock lock(send_lock_, std::chrono::system_clock::now() + kAlertLimit);
    return lock && welcomed_ && Send(frame, kAlertLimit);
}

bool SessionSlot::Send(ByteView frame, Milliseconds limit) {
    if (SendAll(socket_.Get(), frame, limit, &broken_) == IoResult::Done) return true;
    Break();  // part of the frame may have gone out
    return false;
}

bool SessionSlot::IsEnding() const {
    pollfd hang_up{.fd = socket_.Get(), .events = POLLRDHUP};
    return broken_.IsSet() || poll(&hang_up, 1, 0) > 0;
}

// A manager that hangs up and calls again at once must not be refused because of its own old session.
void SessionTable::AwaitEndingSessions() {
    std::unique_lock lock(mutex_);
    freed_.wait_for(lock, kEndingLimit, [this] {
        return std::ranges::none_of(slots_, [](const auto& session) { return session && session->IsEnding(); });
    });
}

std::variant<size_t, Refusal> SessionTable::ChooseSlot(Role role) {
    if (auto choice = ChooseAmongFree(role); std::holds_alternative<size_t>(choice)) return choice;
    AwaitEndingSessions();
    return ChooseAmongFree(role);
}

std::variant<size_t, Refusal> SessionTable::ChooseAmongFree(Role role) const {
    const Slots slots = Snapshot();
    if (role == Role::RemoteDiagnostics || role == Role::SocketTest) {
        if (slots[kServiceSlot]) return Refuse(Reply::LackOfResources, kNoFreeSlot, kServiceSlot);
        return kServiceSlot;
    }
    if (WantsCommanderSlot(role)) {
        if (slots[kCommanderSlot]) return Refuse(Reply::OnlyOneCommander, kNoFreeSlot, kServiceSlot);
        return kCommanderSlot;
    }
    const auto shared = std::span(slots).subspan(kFirstSharedSlot, kServiceSlot - kFirstSharedSlot);
    const auto free = std::ranges::find(shared, std::shared_ptr<SessionSlot>());
    if (free == shared.end()) return Refuse(Reply::LackOfResources, kNoFreeSlot, kLastManagerSlot);
    if (RoleAllows(role, Role::AlertReceiver) &&
        std::ranges::count_if(shared, ReceivesAlerts) >= kMaxSharedAlertReceivers) {
        return Refuse(Reply::LackOfResources, "Slots for statistics must be reserved", kLastManagerSlot);
    }
    return kFirstSharedSlot + static_cast<size_t>(free - shared.begin());
}

Refusal SessionTable::Refuse(Reply code, std::string_view reason, size_t last_listed) const {
    return {code, std::string(reason), BuildSessionList(last_listed)};
}

void SessionTable::Occupy(const std::shared_ptr<SessionSlot>& session) {
    const std::lock_guard lock(mutex_);
    slots_[session->number] = session;
}

void SessionTable::ResetSessionSlot(size_t number) {
    const std::lock_guard lock(mutex_);
    slots_[number].reset();
    freed_.notify_all();
}

SessionTable::Slots SessionTable::Snapshot() const {
    const std::lock_guard lock(mutex_);
    return slots_;
}

Bytes SessionTable::BuildSessionList(size_t last_slot) const {
    const Slots slots = Snapshot();
    SessionList list;
    for (const auto& session : std::span(slots).subspan(kCommanderSlot, last_slot)) {
        list.push_back(session ? SessionEntry{session->peer, session->role, session->login_time} : SessionEntry{});
    }
    return EncodeSessionList(list);
}

}  // namespace quorvane::agent
