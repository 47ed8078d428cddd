#include "agent/link/manager_listener.h"

#include <poll.h>

#include <cerrno>
#include <system_error>

#include <fmt/printf.h>

#include "agent/link/agent_ports.h"
#include "agent/link/manager_session.h"
#include "agent/link/session_requests.h"
#include "common/tasks.h"
#include "common/trace.h"
#include "platform/socket.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

constexpr Milliseconds kLoginLimit{10000};
constexpr Milliseconds kWaitStep{500};
constexpr Milliseconds kRetryPause{1500};
constexpr size_t kMaxCallers = 64;

bool IsFromOutside(uint32_t peer) {
    return peer != kLoopbackAddress;
}

// Only the password makes a commander.
Role FirstRole(Role asked) {
    return RoleAllows(asked, Role::Commander) ? Role::CommanderPretender : asked;
}

}  // namespace

bool ManagerListener::CreateManagerListener() {
    listener_ = OpenAgentPort(link_.agent.configuration, AgentPort::Tcp,
                              [](uint16_t port) { return ListenTcp({.port = port}); });
    if (!listener_) PrintInfo("TCP-socket not initialized");
    link_.agent.state.manager_port = listener_ ? link_.agent.configuration.Get().tcp_port : 0;
    return bool(listener_);
}

void ManagerListener::StartManagerLink() {
    // Restarting the agent is the way out of a forgotten password.
    link_.agent.configuration.Change([](MainSettings& settings) { settings.commander_password.clear(); });
    // The facilities start on this port.
    reported_port_ = link_.agent.state.manager_port;
    accept_thread_ = std::jthread(&ManagerListener::ManagerAcceptThread, this);
}

void ManagerListener::StopManagerLink() {
    if (accept_thread_.joinable()) accept_thread_.join();
    listener_.Reset();
    // A port that nobody holds is left to whichever program takes it next.
    link_.agent.state.manager_port = 0;
    ReportPort();
}

void ManagerListener::ManagerAcceptThread() {
    while (link_.agent.state.Running()) {
        if (recreate_.IsSet()) {
            ListenAnew();
            continue;
        }
        AcceptCaller();
        callers_.remove_if([this](Caller& caller) { return Attend(caller); });
        WaitForCallers();
    }
    CloseAllSessions();
}

void ManagerListener::WaitForCallers() const {
    std::vector<pollfd> watched;
    for (const int fd : {link_.agent.state.Stopping().Fd(), recreate_.Fd(), listener_.Get()}) {
        watched.push_back({.fd = fd, .events = POLLIN});
    }
    for (const Caller& caller : callers_) watched.push_back({.fd = caller.socket.Get(), .events = POLLIN});
    poll(watched.data(), watched.size(), static_cast<int>((callers_.empty() ? kForever : kWaitStep).count()));
}

void ManagerListener::AcceptCaller() {
    UniqueFd socket = Accept(listener_.Get());
    if (!socket) {
        if (errno != EBADF && errno != EINVAL) {
            // Callers that have gone again and a passing lack of descriptors are no fault of the listener.
            if (errno == EMFILE || errno == ENFILE) link_.agent.state.Pause(kWaitStep);
            return;
        }
        PrintDebug(Facility::Agent, fmt::sprintf("Accept error: %d", errno));
        PrintInfo("Socket to Quorvane Manager failed; Reinitialization!");
        return RecreateManagerListener();
    }
    const uint32_t peer = PeerEndpoint(socket.Get()).value_or(Endpoint{}).address;
    if (IsFromOutside(peer) && Serving()) PrintDebug(Facility::Agent, ">> Call from " + hostadtoa(peer));
    if (callers_.size() == kMaxCallers) callers_.pop_front();
    callers_.push_back({std::move(socket), peer, link_.agent.clock.Uptime() + kLoginLimit});
}

void ManagerListener::ListenAnew() {
    recreate_.Clear();
    listener_.Reset();
    CloseAllSessions();
    for (;;) {
        const bool listening = CreateManagerListener();
        ReportPort();
        if (listening || !link_.agent.state.Pause(kRetryPause)) return;
    }
}

// The driver lets the outside reach this port past every rule. Left on a port that the listener gave up, or on one
// it could not take, it would let the outside reach whichever program holds that port.
void ManagerListener::ReportPort() {
    const uint16_t port = link_.agent.state.manager_port;
    if (std::exchange(reported_port_, port) != port && port_moved_) port_moved_();
}

bool ManagerListener::Attend(Caller& caller) {
    const bool header_due = caller.received < MessageHeader::kSize;
    const Received received =
        ReceiveSome(caller.socket.Get(), std::span(caller.frame).subspan(caller.received), Milliseconds::zero());
    caller.received += received.size;
    if (caller.received == caller.frame.size()) {
        if (header_due) return TakeHeader(caller);
        ManagerLogin(caller);
        return true;
    }
    const bool open = received.result == IoResult::Done || received.result == IoResult::TimedOut;
    if (open && link_.agent.clock.Uptime() < caller.deadline) return false;
    if (!header_due) {
        Refuse(caller, {Reply::IncorrectData, "Haven't got the data"});
    } else if (received.result == IoResult::Failed) {
        Deny(caller, fmt::sprintf("Read error: %d", errno));
    } else {
        Deny(caller, "Read error: Have got less then Header");
    }
    return true;
}

bool ManagerListener::TakeHeader(Caller& caller) {
    const MessageHeader header = *Decoded(DecodeMessageHeader, caller.frame);
    const int16_t sender = FindEmblemSlot(header.emblem);
    if (sender == kClientSlot) {
        if (serve_client_ && Serving()) serve_client_(std::move(caller.socket), caller.peer);
    } else if (sender != kManagerSlot) {
        Refuse(caller, {Reply::IncorrectEmblem, "Header contains an Incorrect Emblem"});
    } else if (header.sync_code != kRequestMark || Request{header.record_id} != Request::LogIn ||
               header.data_len > kMaxBodySize) {
        Refuse(caller, {Reply::IncorrectData, "\"LOGIN\" frame isn't correct"});
    } else if (header.data_len == 0) {
        ManagerLogin(caller);
    } else {
        caller.frame.resize(MessageHeader::kSize + header.data_len);
        return false;
    }
    return true;
}

void ManagerListener::ManagerLogin(Caller& caller) {
    if (!Serving()) return Deny(caller, "Starting is still not completed");
    const OpenedMessage opened = UnsealMessageBySlot(caller.frame, link_.agent.configuration.Get().key, kManagerSlot);
    const MessageHeader& header = opened.message.header;
    if (IsFromOutside(caller.peer)) link_.trace.TraceRequest(opened.message, kListenerSlot);
    if (!opened) return Refuse(caller, {Reply{header.sync_code}, "Decryption of a \"LOGIN\" packet failed"});

    const auto login = CheckLoginRequest(header.version, opened.message.body);
    if (const Refusal* refusal = std::get_if<Refusal>(&login)) return Refuse(caller, *refusal);
    StartSession(caller, header, FirstRole(std::get<Role>(login)));
}

void ManagerListener::StartSession(Caller& caller, const MessageHeader& login, Role role) {
    const auto choice = link_.sessions.ChooseSlot(role);
    if (const Refusal* refusal = std::get_if<Refusal>(&choice)) return Refuse(caller, *refusal);
    const size_t number = std::get<size_t>(choice);
    if (IsFromOutside(caller.peer)) link_.manager_activity = true;

    // The slot's last thread has only its farewell left to send, which must not keep this one waiting.
    SessionThread& running = session_threads_[number];
    running.End();
    auto slot =
        std::make_shared<SessionSlot>(number, std::move(caller.socket), caller.peer, role, our_time(link_.agent.clock));
    link_.sessions.Occupy(slot);
    running.slot = slot;
    try {
        running.thread = std::jthread([this, slot, login] { ManagerSession(link_, slot).ManagerSessionThread(login); });
    } catch (const std::system_error&) {
        link_.sessions.ResetSessionSlot(number);
        SendRefusal(slot->Socket(), login, Reply::LackOfResources, link_.sessions.BuildSessionList(kLastManagerSlot));
        Deny(caller, "The new thread can't be created");
    }
}

void ManagerListener::Refuse(const Caller& caller, const Refusal& refusal) const {
    if (Serving()) {
        SendRefusal(caller.socket.Get(), *Decoded(DecodeMessageHeader, caller.frame), refusal.code, refusal.body);
    }
    Deny(caller, refusal.reason);
}

// So short a frame always fits into a new connection.
void ManagerListener::SendRefusal(int socket, const MessageHeader& login, Reply code, ByteView body) const {
    const Message reply = link_.ReplyTo(login, code, body);
    link_.trace.PrintReply(reply, kListenerSlot);
    SendAll(socket, link_.Seal(reply, link_.agent.configuration.Get().key), Milliseconds::zero());
}

void ManagerListener::Deny(const Caller& caller, std::string_view reason) const {
    if (IsFromOutside(caller.peer)) PrintDebug(Facility::Agent, fmt::sprintf("  LogIN denied: \"%s\"", reason));
}

void ManagerListener::SessionThread::End() {
    if (const auto session = slot.lock()) session->Break();
    if (thread.joinable()) thread.join();
}

void ManagerListener::CloseAllSessions() {
    callers_.clear();
    for (SessionThread& running : session_threads_) running.End();
}

}  // namespace quorvane::agent
