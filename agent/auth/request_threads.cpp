#include "agent/auth/request_threads.h"

#include <algorithm>
#include <utility>

#include "common/tasks.h"

namespace quorvane::agent {

bool RequestThreads::Start(uint32_t client, std::function<void()> work) {
    const std::lock_guard lock(mutex_);
    threads_.remove_if([](const Running& running) { return running.ended.load(); });
    const size_t of_client = std::ranges::count(threads_, client, &Running::client);
    if (joined_ || threads_.size() >= kMostAtOnce || of_client >= kMostOfOneClient) return false;

    Running& running = threads_.emplace_back();
    running.client = client;
    running.thread.Out() = CreateParallelThread([&running, work = std::move(work)]() mutable {
        std::exchange(work, nullptr)();  // what the work holds, such as a socket, goes as soon as it is done
        running.ended = true;
    });
    if (running.thread) return true;
    threads_.pop_back();
    return false;
}

void RequestThreads::Join() {
    const std::lock_guard lock(mutex_);
    joined_ = true;
    threads_.clear();
}

}  // namespace quorvane::agent
