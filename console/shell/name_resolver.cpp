#include "console/shell/name_resolver.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <QPointer>

#include "platform/address.h"
#include "platform/queued_call.h"

namespace quorvane::console {
namespace {

constexpr size_t kMaxCachedName = 50;
constexpr std::chrono::seconds kLongestStop{10};

struct Request {
    uint32_t address = 0;
    QPointer<QObject> receiver;
    NameResolver::Answer answer;
};

}  // namespace

// A lookup cannot be interrupted, so the thread shares this and may outlive the resolver.
struct NameResolver::Shared {
    const CacheName cache;
    const FindName find;

    std::mutex mutex;  // for the list and its flags
    std::condition_variable changed;
    std::deque<Request> requests;
    bool enabled = true;
    bool stopping = false;
    bool stopped = false;

    std::mutex delivery;  // held while a result is handed over
    NameResolver* owner = nullptr;

    std::optional<Request> NextRequest() {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return stopping || !requests.empty(); });
            if (stopping) return std::nullopt;
            Request request = std::move(requests.front());
            requests.pop_front();
            if (enabled) return request;
        }
    }

    void Deliver(Request request, std::optional<std::string> name) {
        const std::scoped_lock lock(delivery);
        if (!owner) return;
        if (name) name = name->substr(0, kMaxCachedName);
        if (cache) cache(request.address, name.value_or(hostadtoa(request.address)));
        QueueCall(owner, [request = std::move(request), name] {
            if (request.receiver && request.answer) request.answer(name);
        });
    }
};

std::optional<std::string> NameResolver::FindHostName(uint32_t address) {
    const sockaddr_in host{.sin_family = AF_INET, .sin_addr = {htonl(address)}};
    std::array<char, NI_MAXHOST> name{};
    const auto* generic = reinterpret_cast<const sockaddr*>(&host);
    if (getnameinfo(generic, sizeof host, name.data(), name.size(), nullptr, 0, NI_NAMEREQD) != 0) return std::nullopt;
    return name.data();
}

NameResolver::NameResolver(CacheName cache, FindName find) : shared_(new Shared{std::move(cache), std::move(find)}) {
    shared_->owner = this;
    thread_ = std::thread(NameResolutionThread, shared_);
}

NameResolver::~NameResolver() {
    {
        const std::scoped_lock lock(shared_->delivery);
        shared_->owner = nullptr;
    }
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->changed.notify_all();
    if (shared_->changed.wait_for(lock, kLongestStop, [this] { return shared_->stopped; })) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

void NameResolver::SetEnabled(bool enabled) {
    const std::scoped_lock lock(shared_->mutex);
    shared_->enabled = enabled;
}

void NameResolver::AddResolveRequest(uint32_t address, QObject* receiver, Answer answer) {
    const std::scoped_lock lock(shared_->mutex);
    shared_->requests.push_back({address, receiver, std::move(answer)});
    shared_->changed.notify_all();
}

bool NameResolver::IsResolveRequestPending(uint32_t address) const {
    const std::scoped_lock lock(shared_->mutex);
    return std::ranges::count(shared_->requests, address, &Request::address) != 0;
}

void NameResolver::NameResolutionThread(const std::shared_ptr<Shared>& shared) {
    while (std::optional<Request> request = shared->NextRequest()) {
        std::optional<std::string> name = shared->find(request->address);
        shared->Deliver(std::move(*request), std::move(name));
    }
    const std::scoped_lock lock(shared->mutex);
    shared->stopped = true;
    shared->changed.notify_all();
}

}  // namespace quorvane::console
