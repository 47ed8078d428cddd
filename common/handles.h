#pragma once

#include <cstdint>
#include <memory>

namespace quorvane {

// Stands for a mutex, semaphore, thread, process, pipe or file of this process: an index into one table.
using Handle = uint32_t;
constexpr Handle kNoHandle = 0;
constexpr Handle kInvalidHandle = 0xFFFFFFFF;

class HandleObject {
public:
    virtual ~HandleObject() = default;
};

Handle AddHandle(std::shared_ptr<HandleObject> object);

// The object stays alive for the caller even if another thread closes the handle meanwhile.
std::shared_ptr<HandleObject> FindHandle(Handle handle);

// False for a handle that is not open.
bool CloseHandleObject(Handle handle);

template <typename T>
struct Held : HandleObject {
    explicit Held(T held) : value(std::move(held)) {}
    T value;
};

template <typename T>
Handle MakeHandle(T value) {
    return AddHandle(std::make_shared<Held<T>>(std::move(value)));
}

// Null when the handle is not open or stands for something else.
template <typename T>
std::shared_ptr<T> ObjectOf(Handle handle) {
    const auto held = std::dynamic_pointer_cast<Held<T>>(FindHandle(handle));
    return held ? std::shared_ptr<T>(held, &held->value) : nullptr;
}

// Owns a handle.
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(Handle handle) : handle_(handle) {}
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle() { Close(); }

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != kNoHandle && handle_ != kInvalidHandle; }
    void Close();

    // For a function that creates a handle to write it to.
    Handle& Out() {
        Close();
        return handle_;
    }

private:
    Handle handle_ = kNoHandle;
};

}  // namespace quorvane
