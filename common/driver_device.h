#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "platform/control_channel.h"

namespace quorvane {

// Device type 0x22, function 0x800 + n, buffered, any access.
constexpr uint32_t DeviceControlCode(uint32_t function) {
    return 0x222000 + 4 * function;
}

constexpr uint32_t kIoctlGetVersion = DeviceControlCode(248);
constexpr uint32_t kDriverVersion = 0x0220;

// A program's handle on the driver's control device, shared by all its threads.
class DriverDevice {
public:
    // True when the device is open. After a failure, which is printed, the next call tries again.
    bool OpenQuorvaneDriver();
    void KMFileClose();
    bool IsOpen() const;

    // The driver has gone since the device was opened, and all that was loaded into it is lost.
    bool IsBroken() const { return broken_; }

    // 0 when the call fails.
    uint32_t GetQuorvaneDriverVersion();

    // The number of bytes returned; none on failure. Calls are made one at a time. Input and output may be the same
    // memory.
    std::optional<size_t> NT_DeviceIoControl(uint32_t code, ByteView input = {}, MutableByteView output = {});

private:
    mutable std::mutex mutex_;
    std::optional<ControlClient> client_;
    std::atomic<bool> broken_ = false;
};

// Lets one thread sleep until a queue of the driver holds something. It has a connection of its own, so the control
// calls of other threads go on meanwhile.
class DriverQueueWaiter {
public:
    explicit DriverQueueWaiter(DriverQueue queue) : queue_(queue) {}

    // True as soon as there is something to read; false when the limit has passed or `stop` is set. Without a driver
    // it just sleeps, so a loop around it never spins.
    bool Wait(Milliseconds limit, const Wakeup* stop = nullptr);

private:
    DriverQueue queue_;
    std::optional<ControlClient> client_;
};

}  // namespace quorvane
