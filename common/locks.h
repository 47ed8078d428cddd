#pragma once

#include <cstdint>
#include <string_view>

#include "common/handles.h"
#include "platform/clock.h"

// Mutexes and semaphores by handle, shared between processes by name; an empty name makes a private one. A mutex is
// created free. An event semaphore counts from 0 to 1.
namespace quorvane {

enum class CreateResult { Created = 0, Failed = 1, Existed = 2 };

// Creates the mutex or opens the existing one.
bool CreateGreenMutex(std::string_view name, Handle& mutex);

// Exclusive: a name that exists is Failed, and gives no handle.
CreateResult CreateCommonMutexSemaphore(std::string_view name, Handle& mutex);
CreateResult CreateCommonEventSemaphore(std::string_view name, Handle& semaphore);

// These tell Existed from Failed. An existing semaphore is opened; an existing mutex is not.
CreateResult G_CreateCommonMutexSemaphore(std::string_view name, Handle& mutex);
CreateResult G_CreateCommonEventSemaphore(std::string_view name, Handle& semaphore);
CreateResult G_CreateSemaphoreMultiResurs(std::string_view name, Handle& semaphore, uint32_t initial, uint32_t maximum);
Handle G_OpenSemaphore(std::string_view name);

constexpr int kObtained = 0;
constexpr int kNotObtained = -1;  // time-out, no handle, or a mutex whose owner died

int RequestSemaphoreOwnership(Handle mutex, Milliseconds limit);
int WaitCommonEventSemaphore(Handle semaphore, Milliseconds limit);

enum class WaitStatus : uint32_t { Signalled = 0, Abandoned = 0x80, TimedOut = 0x102, Failed = 0xFFFFFFFF };

// There is nothing to wait for without a handle: that is Signalled.
WaitStatus G_WaitCommonEventSemaphore(Handle semaphore, Milliseconds limit);

void ReleaseSemaphoreOwnership(Handle mutex);
void PostCommonEventSemaphore(Handle semaphore);

// All but G_CloseCommonMutexSemaphore clear the handle that they close.
void CloseCommonMutexSemaphore(Handle& mutex);
void CloseCommonEventSemaphore(Handle& semaphore);
bool G_CloseCommonMutexSemaphore(Handle mutex);
bool G_CloseCommonEventSemaphore(Handle& semaphore);

// Owns a mutex for a scope, if it can be had in time.
class MutexOwnership {
public:
    MutexOwnership(Handle mutex, Milliseconds limit)
        : mutex_(RequestSemaphoreOwnership(mutex, limit) == kObtained ? mutex : kNoHandle) {}
    MutexOwnership(const MutexOwnership&) = delete;
    MutexOwnership& operator=(const MutexOwnership&) = delete;
    ~MutexOwnership() { ReleaseSemaphoreOwnership(mutex_); }

    explicit operator bool() const { return mutex_ != kNoHandle; }

private:
    Handle mutex_;
};

// The common lock: one recursive lock for the process's short updates of shared flags.
void EnterCriticalSectionCommon();
void ExitCriticalSectionCommon();

class CommonLock {
public:
    CommonLock() { EnterCriticalSectionCommon(); }
    CommonLock(const CommonLock&) = delete;
    CommonLock& operator=(const CommonLock&) = delete;
    ~CommonLock() { ExitCriticalSectionCommon(); }
};

template <typename T>
T ValueOfGlobalVariable(const T& variable) {
    const CommonLock lock;
    return variable;
}

}  // namespace quorvane
