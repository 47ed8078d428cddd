#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>

#include "common/handles.h"

namespace quorvane::agent {

// A thread for each request. Strangers can send requests, so only so many run at once.
class RequestThreads {
public:
    ~RequestThreads() { Join(); }

    // False when too many are running, and after Join.
    bool Start(std::function<void()> work);

    void Join();

private:
    struct Running {
        std::atomic<bool> ended = false;
        ScopedHandle thread;  // last, so that it is joined first
    };

    std::mutex mutex_;
    std::list<Running> threads_;
    bool joined_ = false;
};

}  // namespace quorvane::agent
