#include "agent/link/manager_session.h"

#include <algorithm>

#include <fmt/printf.h>

#include "common/tasks.h"
#include "common/trace.h"
#include "platform/socket.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

constexpr Milliseconds kIdleLimit{600000};
constexpr Milliseconds kWaitStep{2150};

// Log-out alone is taken on trust: it has no body and only ends the sender's own session.
OpenedMessage ReceiveSessionBody(ByteView frame, const MessageHeader& clear, const std::string& key) {
    if (Request{clear.record_id} != Request::LogOut) return UnsealMessageBySlot(frame, key, kManagerSlot);
    return {OpenResult::Opened, {.header = clear}};
}

}  // namespace

void ManagerSession::ManagerSessionThread(const MessageHeader& login) {
    LogSessionEvent(LogId::ManagerLogIn);
    Announce("--- Session #%u to %s ESTABLISHED as %s");
    const Reply code = slot_->role == Role::CommanderPretender ? Reply::NeedMore : Reply::Ok;
    SendSessionReply(login, code, {}, link_.agent.configuration.Get().key);
    while (ServeNextFrame()) {
    }
    CloseSession();
    ShutDownSocket(slot_->Socket());
}

bool ManagerSession::ServeNextFrame() {
    Bytes frame(MessageHeader::kSize);
    if (!ReadHeader(frame)) return false;
    const MessageHeader clear = *Decoded(DecodeMessageHeader, frame);
    // The key of this moment seals the reply too: a console switches to a new one only once it has read the reply.
    const std::string key = link_.agent.configuration.Get().key;

    // The unread body is skipped as noise by the search for the next header.
    if (clear.sync_code != kLargeBodyMark && clear.data_len > kMaxBodySize) {
        return SendSessionReply(clear, Reply::BodyTooLong, {}, key);
    }
    frame.resize(MessageHeader::kSize + clear.data_len);
    if (!ReadSessionBytes(std::span(frame).subspan(MessageHeader::kSize), "communication data")) return false;

    const OpenedMessage opened = ReceiveSessionBody(frame, clear, key);
    link_.trace.TraceRequest(opened.message, slot_->number);
    if (!opened) return SendSessionReply(clear, Reply{opened.message.header.sync_code}, {}, key);
    // A frame marked as one of those that travel in the clear opens under any key, and is no request.
    if (!clear.IsRequest()) return SendSessionReply(clear, Reply::IncorrectData, {}, key);
    return Serve(opened.message, key);
}

bool ManagerSession::Serve(const Message& message, const std::string& key) {
    const MessageHeader& header = message.header;
    RequestContext request{
        .code = Request{header.record_id},
        .id = header.request_id,
        .body = message.body,
        .peer = slot_->peer,
        .table = table_,
        .send = [&](Reply code, ByteView body) { return SendSessionReply(header, code, body, key); },
        .role = slot_->role,
        .version = header.version,
    };
    link_.manager_activity = true;
    slot_->last_request = request.code;
    slot_->last_request_time = our_time(link_.agent.clock);

    const Answer answer = link_.dispatcher.DispatchManagerRequest(request);
    slot_->role = request.role;
    // The slot is free by the time the manager learns that it has logged out.
    if (request.ends_session) CloseSession();
    if (answer.code) request.send(*answer.code, answer.body);
    return !request.ends_session;
}

bool ManagerSession::SendSessionReply(const MessageHeader& request, Reply code, ByteView body, const std::string& key) {
    const Message reply = link_.ReplyTo(request, code, body);
    if (slot_->role != Role::SocketTest) link_.trace.PrintReply(reply, slot_->number);
    const Bytes frame = link_.Seal(reply, key);
    return !frame.empty() && slot_->SendReply(frame);
}

// Whatever comes before the next emblem is noise.
bool ManagerSession::ReadHeader(Bytes& frame) {
    const Bytes emblem = ByteWriter().U32(GetEmblemBySlot(kManagerSlot)).Take();
    size_t missing = frame.size();
    while (missing > 0) {
        if (!ReadSessionBytes(std::span(frame).last(missing), "Quorvane header")) return false;
        const auto found = std::search(frame.begin(), frame.end(), emblem.begin(), emblem.end());
        // Without a match, the last bytes may yet be the start of one.
        missing =
            found == frame.end() ? frame.size() - (emblem.size() - 1) : static_cast<size_t>(found - frame.begin());
        std::shift_left(frame.begin(), frame.end(), static_cast<ptrdiff_t>(missing));
    }
    return true;
}

bool ManagerSession::ReadSessionBytes(MutableByteView buffer, std::string_view awaited) {
    while (!buffer.empty()) {
        const IoResult wait = WaitSessionReadable();
        const Received received =
            wait == IoResult::Done ? ReceiveSome(slot_->Socket(), buffer, kWaitStep) : Received{wait};
        if (received.result != IoResult::Done) {
            PrintDebug(Facility::Agent,
                       received.result == IoResult::Stopped
                           ? fmt::sprintf("--- Session #%u is forced to break", slot_->number)
                           : fmt::sprintf("--- Session #%u: Waiting for %s time-outed", slot_->number, awaited));
            return false;
        }
        buffer = buffer.subspan(received.size);
    }
    return true;
}

IoResult ManagerSession::WaitSessionReadable() {
    const Clock& clock = link_.agent.clock;
    slot_->idle_until = clock.Uptime() + kIdleLimit;
    IoResult result = IoResult::TimedOut;
    while (result == IoResult::TimedOut && clock.Uptime() < slot_->idle_until.load()) {
        result = WaitReadable(slot_->Socket(), kWaitStep, &slot_->Broken());
    }
    return result;
}

void ManagerSession::LogSessionEvent(LogId id) const {
    if (!RoleAllows(slot_->role, Role::AlertReceiver) && slot_->role != Role::RemoteDiagnostics) return;
    link_.agent.log.WriteLogEvent({.id = id, .source = fmt::underlying(slot_->role.load()), .manager = slot_->peer});
}

void ManagerSession::Announce(std::string_view format) const {
    if (slot_->role == Role::SocketTest) return;
    PrintDebug(Facility::Agent, fmt::sprintf(format, slot_->number, hostadtoa(slot_->peer),
                                             NameOfPrivilegeLevel(fmt::underlying(slot_->role.load()))));
}

void ManagerSession::CloseSession() {
    if (std::exchange(closed_, true)) return;
    LogSessionEvent(LogId::ManagerLogOut);
    Announce("--- Session #%u with %s (%s) CLOSES ---");
    link_.sessions.ResetSessionSlot(slot_->number);
}

}  // namespace quorvane::agent
