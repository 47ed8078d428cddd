#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "platform/clock.h"

namespace quorvane::agent {

// The queue between two of the VPN's threads. Closing it ends every wait, and nothing goes in or out afterwards.
template <typename Item>
class BoundedQueue {
public:
    explicit BoundedQueue(size_t limit) : limit_(limit) {}

    // Holds the caller back while the queue is full, so that a slow stage loses nothing. False when it is closed.
    bool Push(Item item) {
        std::unique_lock lock(mutex_);
        drained_.wait(lock, [this] { return closed_ || items_.size() < limit_; });
        return Append(lock, std::move(item));
    }

    // For a thread that must not be held back: a full queue loses the item.
    bool Offer(Item item) {
        std::unique_lock lock(mutex_);
        return items_.size() < limit_ && Append(lock, std::move(item));
    }

    // None when nothing has come within the limit.
    std::optional<Item> Pop(Milliseconds limit) {
        std::unique_lock lock(mutex_);
        if (items_.empty() && limit > Milliseconds::zero()) {
            filled_.wait_for(lock, limit, [this] { return closed_ || !items_.empty(); });
        }
        if (items_.empty()) return std::nullopt;
        std::optional<Item> item(std::move(items_.front()));
        items_.pop_front();
        // Woken for every free place, the two threads would take turns item by item.
        if (items_.size() == limit_ / 2) drained_.notify_all();
        return item;
    }

    void Close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        items_.clear();
        filled_.notify_all();
        drained_.notify_all();
    }

    bool IsOpen() const {
        const std::lock_guard lock(mutex_);
        return !closed_;
    }

private:
    bool Append(std::unique_lock<std::mutex>& lock, Item item) {
        if (closed_) return false;
        items_.push_back(std::move(item));
        lock.unlock();
        filled_.notify_one();
        return true;
    }

    const size_t limit_;
    mutable std::mutex mutex_;
    std::condition_variable filled_;
    std::condition_variable drained_;
    std::deque<Item> items_;
    bool closed_ = false;
};

}  // namespace quorvane::agent
