#pragma once

#include <thread>

#include "agent/link/manager_listener.h"

namespace quorvane::agent {

// Every ten minutes calls the agent's own port, and has the listener made anew if that fails or if no manager has
// been heard from since the last time.
class ListenerCheck {
public:
    ListenerCheck(LinkContext& link, ManagerListener& listener) : link_(link), listener_(listener) {}

    void Start();
    void Stop();  // once the agent no longer runs

    // SocketCheckCountdown.
    Milliseconds TimeToNextCheck() const { return next_check_.load() - link_.agent.clock.Uptime(); }

private:
    void ListenerSelfTestThread();
    void Check();

    LinkContext& link_;
    ManagerListener& listener_;
    std::atomic<Milliseconds> next_check_{};
    std::jthread thread_;
};

}  // namespace quorvane::agent
