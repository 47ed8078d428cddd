#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/shared_memory.h"

// Mutexes and semaphores that the processes of one installation share by name. Each vanishes with its last holder,
// also after kill -9. An empty name makes one that is private.
namespace quorvane {

enum class WaitResult { Signalled, Abandoned, TimedOut, Failed };

class NamedObject {
public:
    virtual ~NamedObject() = default;

    // Whether it was there before this holder asked for it.
    bool Existed() const { return shared_->Existed(); }

    virtual WaitResult Wait(Milliseconds limit) = 0;
    virtual bool Release() = 0;

protected:
    explicit NamedObject(std::unique_ptr<SharedMemory> shared) : shared_(std::move(shared)) {}

    template <typename T>
    T& State() const {
        return shared_->As<T>();
    }

private:
    std::unique_ptr<SharedMemory> shared_;
};

// Recursive, and owned by a thread. When the owner has died, the next Wait gives Abandoned and leaves it free.
class NamedMutex : public NamedObject {
public:
    static std::unique_ptr<NamedMutex> Create(std::string_view name);
    ~NamedMutex() override;

    WaitResult Wait(Milliseconds limit) override;
    bool Release() override;

private:
    using NamedObject::NamedObject;

    int depth_ = 0;  // of locks taken through this object; the mutex itself guards it
};

class NamedSemaphore : public NamedObject {
public:
    // The counts matter only if it does not exist yet.
    static std::unique_ptr<NamedSemaphore> Create(std::string_view name, uint32_t initial, uint32_t maximum);
    static std::unique_ptr<NamedSemaphore> Open(std::string_view name);

    WaitResult Wait(Milliseconds limit) override;

    // False at the maximum. Safe in a signal handler.
    bool Release() override;

private:
    using NamedObject::NamedObject;
};

}  // namespace quorvane
