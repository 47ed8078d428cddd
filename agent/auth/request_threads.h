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

    // False when too many are running, and after Join. Work that waits for its client may be told to give way, by
    // `give_way`, which must end its wait: while all places are taken, the work that has waited longest gives way to a
    // new one, that of the same client when it is that client's places that are taken. Work whose client has gone on,
    // as `gone_on` tells, gives way only when no other can. So nobody who only holds connections open keeps out, or
    // cuts short, a client who goes on.
    bool Start(uint32_t client, std::function<void()> work, std::function<void()> give_way = {},
               std::function<bool()> gone_on = {});

    void Join();

private:
    bool MakeWay(uint32_t client);

    struct Running {
        uint32_t client = 0;
        std::function<void()> give_way;
        std::function<bool()> gone_on;
        std::atomic<bool> ended = false;
        ScopedHandle thread;  // last, so that it is joined first
    };

    std::mutex mutex_;
    std::list<Running> threads_;
    bool joined_ = false;
};

}  // namespace quorvane::agent
