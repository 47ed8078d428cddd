#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quorvane::console {

// Lets one statement of the console run at a time, on either database. It is a semaphore: not re-entrant, and any
// thread may release it. Waiters are served in turn, so that a flood of alerts cannot starve a window's question.
class DatabaseLock {
public:
    void lock() {
        std::unique_lock guard(mutex_);
        const uint64_t ticket = next_ticket_++;
        turn_changed_.wait(guard, [&] { return turn_ == ticket; });
    }

    void unlock() {
        const std::lock_guard guard(mutex_);
        ++turn_;
        turn_changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable turn_changed_;
    uint64_t next_ticket_ = 0;
    uint64_t turn_ = 0;
};

}  // namespace quorvane::console
