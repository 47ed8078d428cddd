#include "console/agentlink/agent_connection.h"

#include <cerrno>

#include <fmt/format.h>

#include "console/shell/pipe_trace.h"
#include "platform/queued_call.h"
#include "platform/socket.h"
#include "protocol/console_seal.h"
#include "protocol/record_codec.h"

namespace quorvane::console {
namespace {

// An agent that sends faster than the windows can follow waits in its socket, not in the console's memory.
constexpr int kMaxUndelivered = 16;

// An agent that is stopped, or whose machine is off, may come back by itself.
bool IsWorthRetrying(int error) {
    return error == ECONNREFUSED || error == ETIMEDOUT || error == EHOSTUNREACH || error == ECONNRESET;
}

MessageHeader HeaderOf(ByteView frame) {
    return Decoded(DecodeMessageHeader, frame).value_or(MessageHeader{});
}

}  // namespace

AgentConnection::AgentConnection(Options options, Handler handler) : options_(options), handler_(std::move(handler)) {
    WritePipeTrace("Init Socket");
    thread_ = std::thread(&AgentConnection::AgentConnectionThread, this);
}

AgentConnection::~AgentConnection() {
    stop_.Set();
    work_.Set();
    thread_.join();
}

void AgentConnection::Send(Bytes frame) {
    const std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(frame));
    work_.Set();
}

void AgentConnection::AgentConnectionThread() {
    const UniqueFd socket = ConnectToAgent();
    if (!socket) return Post({LinkEvent::Kind::Unreachable});
    Post({LinkEvent::Kind::Connected});
    Post({Exchange(socket.Get())});
}

UniqueFd AgentConnection::ConnectToAgent() {
    for (Milliseconds pause = options_.delay; !stop_.Wait(pause); pause = kRetryPause) {
        UniqueFd socket = ConnectTcp(options_.agent, kForever, &stop_);
        const int error = errno;
        if (socket || stop_.IsSet()) return socket;
        WritePipeTrace(fmt::format("Connect failed. Error code={}", error));
        if (!IsWorthRetrying(error)) break;
    }
    return {};
}

// Replies are read only while nothing waits to be sent.
LinkEvent::Kind AgentConnection::Exchange(int socket) {
    for (work_.Clear(); !stop_.IsSet(); work_.Clear()) {
        if (const std::optional<Bytes> frame = NextToSend()) {
            if (!SendFrame(socket, *frame)) return LinkEvent::Kind::SendFailed;
        } else if (undelivered_ >= kMaxUndelivered) {
            work_.Wait(kForever);
        } else if (WaitReadable(socket, kForever, &work_) != IoResult::Stopped && !ReceiveOneFrame(socket)) {
            break;
        }
    }
    return LinkEvent::Kind::ReceiveFailed;
}

std::optional<Bytes> AgentConnection::NextToSend() {
    const std::lock_guard lock(queue_mutex_);
    if (queue_.empty()) return std::nullopt;
    Bytes frame = std::move(queue_.front());
    queue_.pop_front();
    return frame;
}

bool AgentConnection::SendFrame(int socket, ByteView frame) {
    if (SendAll(socket, frame, options_.timeout, &stop_) != IoResult::Done) return false;
    WritePipeTrace(SentTrace(HeaderOf(frame)));
    return true;
}

bool AgentConnection::ReceiveOneFrame(int socket) {
    const auto receive = [&](MutableByteView part) {
        return ReceiveExactly(socket, part, options_.timeout, &stop_) == IoResult::Done;
    };
    Bytes frame(MessageHeader::kSize);
    if (!receive(frame)) return false;

    // The length in a foreign header means nothing: what follows it is taken as the next header.
    const MessageHeader header = HeaderOf(frame);
    if (header.emblem != GetEmblemBySlot(kManagerSlot)) return true;

    frame.resize(MessageHeader::kSize + header.data_len);
    if (!receive(std::span(frame).subspan(MessageHeader::kSize))) return false;
    Post({LinkEvent::Kind::Frame, std::move(frame)});
    return true;
}

void AgentConnection::Post(LinkEvent event) {
    ++undelivered_;
    // The call has its own copy of the handler, which may destroy this object while it runs.
    auto deliver = [this, handler = handler_, event = std::move(event)] {
        if (undelivered_-- >= kMaxUndelivered) work_.Set();
        handler(event);
    };
    QueueCall(this, std::move(deliver));
}

}  // namespace quorvane::console
