#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>

#include "common/handles.h"

namespace quorvane::agent {

// A thread for each request. Strangers can send requests, so only so many run at once, and no single address can
// take all the places.
class RequestThreads {
public:
    static constexpr size_t kMostAtOnce = 200;
    static constexpr size_t kMostOfOneClient = 16;

    ~RequestThreads() { Join(); }

    // False when too many are running, and after Join.
    bool Start(uint32_t client, std::function<void()> work);

    void Join();

private:
    struct Running {
        uint32_t client = 0;
        std::atomic<bool> ended = false;
        ScopedHandle thread;  // last, so that it is joined first
    };

    std::mutex mutex_;
    std::list<Running> threads_;
    bool joined_ = false;
};

}  // namespace quorvane::agent
