#pragma once

#include <functional>
#include <list>
#include <thread>

#include "agent/link/link_context.h"

namespace quorvane::agent {

// Accepts callers on the agent's TCP port and logs managers in. No caller can hold up another: first frames are
// collected side by side, and one that is not complete in ten seconds is dropped.
class ManagerListener {
public:
    // Takes over an authentication client's connection, of which one header has been read. It must not wait.
    using ClientHandler = std::function<void(UniqueFd socket, uint32_t peer)>;

    explicit ManagerListener(LinkContext& link) : link_(link) {}

    // Before the start. Without a handler such clients are dropped.
    void SetClientHandler(ClientHandler handler) { serve_client_ = std::move(handler); }

    // Before the start: told whenever the listener, made anew, holds another port than before, or none, as at the stop.
    void SetPortHandler(std::function<void()> handler) { port_moved_ = std::move(handler); }

    bool CreateManagerListener();
    void StartManagerLink();

    // Waits for the sessions to end, as they do once the agent no longer runs.
    void StopManagerLink();

    // Closes every session and listens anew, on the port that is now configured. From any thread.
    void RecreateManagerListener() { recreate_.Set(); }

private:
    struct Caller {
        UniqueFd socket;
        uint32_t peer = 0;
        Milliseconds deadline{};
        Bytes frame = Bytes(MessageHeader::kSize);  // as long as is known to be due
        size_t received = 0;
    };

    struct SessionThread {
        std::weak_ptr<SessionSlot> slot;
        std::jthread thread;

        void End();
    };

    void ManagerAcceptThread();
    void WaitForCallers() const;
    void AcceptCaller();
    void ListenAnew();
    void ReportPort();

    // These return true when they are done with the caller.
    bool Attend(Caller& caller);
    bool TakeHeader(Caller& caller);

    void ManagerLogin(Caller& caller);
    void StartSession(Caller& caller, const MessageHeader& login, Role role);
    void Refuse(const Caller& caller, const Refusal& refusal) const;
    void SendRefusal(int socket, const MessageHeader& login, Reply code, ByteView body) const;
    void Deny(const Caller& caller, std::string_view reason) const;
    bool Serving() const { return link_.agent.state.phase == AgentPhase::Serving; }
    void CloseAllSessions();

    LinkContext& link_;
    ClientHandler serve_client_;
    std::function<void()> port_moved_;
    Wakeup recreate_;

    // The accept thread's own.
    UniqueFd listener_;
    uint16_t reported_port_ = 0;
    std::list<Caller> callers_;
    std::array<SessionThread, kSlotCount> session_threads_;

    std::jthread accept_thread_;
};

}  // namespace quorvane::agent
