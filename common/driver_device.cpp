#include "common/driver_device.h"

#include <endian.h>

#include <cerrno>

#include <fmt/printf.h>

#include "common/trace.h"
#include "platform/object_bytes.h"

namespace quorvane {

bool DriverDevice::OpenQuorvaneDriver() {
    const std::scoped_lock lock(mutex_);
    if (client_) return true;
    const std::filesystem::path path = ControlSocketPath();
    client_ = ControlClient::Connect(path);
    if (!client_) {
        const int error = errno;
        PrintInfo(fmt::sprintf("        %s  Open failed %d.", path.string(), error));
        return false;
    }
    broken_ = false;
    return true;
}

void DriverDevice::KMFileClose() {
    const std::scoped_lock lock(mutex_);
    client_.reset();
}

bool DriverDevice::IsOpen() const {
    const std::scoped_lock lock(mutex_);
    return client_.has_value();
}

uint32_t DriverDevice::GetQuorvaneDriverVersion() {
    uint32_t version = 0;
    return NT_DeviceIoControl(kIoctlGetVersion, {}, WritableBytesOf(version)) ? le32toh(version) : 0;
}

std::optional<size_t> DriverDevice::NT_DeviceIoControl(uint32_t code, ByteView input, MutableByteView output) {
    const std::scoped_lock lock(mutex_);
    if (!client_) return std::nullopt;
    const std::optional<ControlReplyHead> reply = client_->Call(code, input, output);
    if (!reply) {
        client_.reset();
        broken_ = true;
    }
    if (!reply || reply->status != ControlStatus::Success) return std::nullopt;
    return reply->length;
}

bool DriverQueueWaiter::Wait(Milliseconds limit, const Wakeup* stop) {
    if (!client_) client_ = ControlClient::Connect();
    const IoResult result = client_ ? client_->Await(queue_, limit, stop) : IoResult::Closed;
    if (result == IoResult::Closed || result == IoResult::Failed) {
        client_.reset();
        constexpr int kNothing = -1;
        WaitReadable(kNothing, limit, stop);
    }
    return result == IoResult::Done;
}

}  // namespace quorvane
