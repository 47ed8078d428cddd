#include "platform/named_objects.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

namespace quorvane {
namespace {

constexpr std::string_view kMutexKind = "mutex";
constexpr std::string_view kSemaphoreKind = "semaphore";

struct MutexState {
    pthread_mutex_t mutex;
    std::atomic<pid_t> owner;
};

struct SemaphoreState {
    std::atomic<uint32_t> count;
    uint32_t maximum;
};

timespec ToTimespec(std::chrono::nanoseconds time) {
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    return {seconds.count(), (time - seconds).count()};
}

void InitialiseMutex(void* memory) {
    auto* state = new (memory) MutexState{};
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&state->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

int Lock(pthread_mutex_t& mutex, Milliseconds limit) {
    if (limit == kForever) return pthread_mutex_lock(&mutex);
    const timespec end = ToTimespec(std::chrono::system_clock::now().time_since_epoch() + limit);
    return pthread_mutex_timedlock(&mutex, &end);
}

}  // namespace

std::unique_ptr<NamedMutex> NamedMutex::Create(std::string_view name) {
    auto shared = SharedMemory::Open(kMutexKind, name, InitialiseMutex);
    return std::unique_ptr<NamedMutex>(shared ? new NamedMutex(std::move(shared)) : nullptr);
}

NamedMutex::~NamedMutex() {
    // The kernel can free a dead owner's mutex only through the mapping that locked it, which is about to go.
    while (depth_ > 0 && NamedMutex::Release()) {
    }
}

WaitResult NamedMutex::Wait(Milliseconds limit) {
    auto& state = State<MutexState>();
    switch (Lock(state.mutex, limit)) {
        case 0:
            state.owner = gettid();
            ++depth_;
            return WaitResult::Signalled;
        case EOWNERDEAD:
            pthread_mutex_consistent(&state.mutex);
            pthread_mutex_unlock(&state.mutex);
            return WaitResult::Abandoned;
        case ETIMEDOUT: return WaitResult::TimedOut;
        default: return WaitResult::Failed;
    }
}

bool NamedMutex::Release() {
    auto& state = State<MutexState>();
    if (state.owner != gettid() || depth_ == 0) return false;
    --depth_;
    return pthread_mutex_unlock(&state.mutex) == 0;
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::Create(std::string_view name, uint32_t initial, uint32_t maximum) {
    if (maximum == 0 || initial > maximum) {
        errno = EINVAL;
        return nullptr;
    }
    auto shared = SharedMemory::Open(kSemaphoreKind, name, [&](void* memory) {
        new (memory) SemaphoreState{initial, maximum};
    });
    return std::unique_ptr<NamedSemaphore>(shared ? new NamedSemaphore(std::move(shared)) : nullptr);
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::Open(std::string_view name) {
    auto shared = SharedMemory::Open(kSemaphoreKind, name, nullptr);
    return std::unique_ptr<NamedSemaphore>(shared ? new NamedSemaphore(std::move(shared)) : nullptr);
}

WaitResult NamedSemaphore::Wait(Milliseconds limit) {
    std::atomic<uint32_t>& count = State<SemaphoreState>().count;
    const Deadline deadline(limit);
    for (;;) {
        for (uint32_t seen = count; seen > 0;) {
            if (count.compare_exchange_weak(seen, seen - 1)) return WaitResult::Signalled;
        }
        if (deadline.Passed()) return WaitResult::TimedOut;
        const timespec left = ToTimespec(deadline.Left());
        syscall(SYS_futex, &count, FUTEX_WAIT, 0, limit == kForever ? nullptr : &left);
    }
}

bool NamedSemaphore::Release() {
    auto& state = State<SemaphoreState>();
    for (uint32_t seen = state.count; seen < state.maximum;) {
        if (state.count.compare_exchange_weak(seen, seen + 1)) {
            syscall(SYS_futex, &state.count, FUTEX_WAKE, INT_MAX);
            return true;
        }
    }
    return false;
}

}  // namespace quorvane
