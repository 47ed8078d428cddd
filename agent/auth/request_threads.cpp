#include "agent/auth/request_threads.h"

#include <algorithm>
#include <utility>

#include "common/tasks.h"

namespace quorvane::agent {

bool RequestThreads::Start(uint32_t client, std::function<void()> work, std::function<void()> give_way,
                           std::function<bool()> gone_on) {
    const std::lock_guard lock(mutex_);
    threads_.remove_if([](const Running& running) { return running.ended.load(); });
    if (joined_ || !MakeWay(client)) return false;

    Running& running = threads_.emplace_back();
    running.client = client;
    running.give_way = std::move(give_way);
    running.gone_on = std::move(gone_on);
    running.thread.Out() = CreateParallelThread([&running, work = std::move(work)]() mutable {
        std::exchange(work, nullptr)();  // what the work holds, such as a socket, goes as soon as it is done
        running.ended = true;
    });
    if (running.thread) return true;
    threads_.pop_back();
    return false;
}

bool RequestThreads::MakeWay(uint32_t client) {
    const auto of_client = static_cast<size_t>(std::ranges::count(threads_, client, &Running::client));
    const bool client_full = of_client >= kMostOfOneClient;
    if (!client_full && threads_.size() < kMostAtOnce) return true;
    // The oldest first, and those whose client has gone on last.
    const auto may_give_way = [&](const Running& running) {
        return running.give_way && (!client_full || running.client == client);
    };
    auto waiting = std::ranges::find_if(threads_, [&](const Running& running) {
        return may_give_way(running) && !(running.gone_on && running.gone_on());
    });
    if (waiting == threads_.end()) waiting = std::ranges::find_if(threads_, may_give_way);
    if (waiting == threads_.end()) return false;
    waiting->give_way();
    threads_.erase(waiting);  // once its thread has ended
    return true;
}

void RequestThreads::Join() {
    const std::lock_guard lock(mutex_);
    joined_ = true;
    threads_.clear();
}

}  // namespace quorvane::agent
