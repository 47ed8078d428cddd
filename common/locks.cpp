#include "common/locks.h"

#include <mutex>

#include "platform/named_objects.h"

namespace quorvane {
namespace {

using Named = std::unique_ptr<NamedObject>;

CreateResult Adopt(Named object, Handle& handle) {
    handle = kNoHandle;
    if (!object) return CreateResult::Failed;
    const bool existed = object->Existed();
    handle = MakeHandle(std::move(object));
    return existed ? CreateResult::Existed : CreateResult::Created;
}

CreateResult Exclusively(CreateResult result, Handle& handle) {
    if (result == CreateResult::Created) return result;
    CloseCommonEventSemaphore(handle);
    return CreateResult::Failed;
}

std::recursive_mutex& CommonMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

bool CreateGreenMutex(std::string_view name, Handle& mutex) {
    return Adopt(NamedMutex::Create(name), mutex) != CreateResult::Failed;
}

CreateResult CreateCommonMutexSemaphore(std::string_view name, Handle& mutex) {
    return Exclusively(G_CreateCommonMutexSemaphore(name, mutex), mutex);
}

CreateResult CreateCommonEventSemaphore(std::string_view name, Handle& semaphore) {
    return Exclusively(G_CreateCommonEventSemaphore(name, semaphore), semaphore);
}

CreateResult G_CreateCommonMutexSemaphore(std::string_view name, Handle& mutex) {
    const CreateResult result = Adopt(NamedMutex::Create(name), mutex);
    if (result == CreateResult::Existed) CloseCommonMutexSemaphore(mutex);
    return result;
}

CreateResult G_CreateCommonEventSemaphore(std::string_view name, Handle& semaphore) {
    return G_CreateSemaphoreMultiResurs(name, semaphore, 0, 1);
}

CreateResult G_CreateSemaphoreMultiResurs(std::string_view name, Handle& semaphore, uint32_t initial,
                                          uint32_t maximum) {
    return Adopt(NamedSemaphore::Create(name, initial, maximum), semaphore);
}

Handle G_OpenSemaphore(std::string_view name) {
    Handle semaphore = kNoHandle;
    Adopt(NamedSemaphore::Open(name), semaphore);
    return semaphore;
}

WaitStatus G_WaitCommonEventSemaphore(Handle semaphore, Milliseconds limit) {
    if (semaphore == kNoHandle) return WaitStatus::Signalled;
    const auto object = ObjectOf<Named>(semaphore);
    switch (object ? (*object)->Wait(limit) : WaitResult::Failed) {
        case WaitResult::Signalled: return WaitStatus::Signalled;
        case WaitResult::Abandoned: return WaitStatus::Abandoned;
        case WaitResult::TimedOut: return WaitStatus::TimedOut;
        default: return WaitStatus::Failed;
    }
}

int WaitCommonEventSemaphore(Handle semaphore, Milliseconds limit) {
    const bool signalled =
        semaphore != kNoHandle && G_WaitCommonEventSemaphore(semaphore, limit) == WaitStatus::Signalled;
    return signalled ? kObtained : kNotObtained;
}

int RequestSemaphoreOwnership(Handle mutex, Milliseconds limit) {
    return WaitCommonEventSemaphore(mutex, limit);
}

void PostCommonEventSemaphore(Handle semaphore) {
    if (const auto object = ObjectOf<Named>(semaphore)) (*object)->Release();
}

void ReleaseSemaphoreOwnership(Handle mutex) {
    PostCommonEventSemaphore(mutex);
}

bool G_CloseCommonEventSemaphore(Handle& semaphore) {
    if (!CloseHandleObject(semaphore)) return false;
    semaphore = kNoHandle;
    return true;
}

bool G_CloseCommonMutexSemaphore(Handle mutex) {
    return CloseHandleObject(mutex);
}

void CloseCommonEventSemaphore(Handle& semaphore) {
    CloseHandleObject(semaphore);
    semaphore = kNoHandle;
}

void CloseCommonMutexSemaphore(Handle& mutex) {
    CloseCommonEventSemaphore(mutex);
}

void EnterCriticalSectionCommon() {
    CommonMutex().lock();
}

void ExitCriticalSectionCommon() {
    CommonMutex().unlock();
}

}  // namespace quorvane
