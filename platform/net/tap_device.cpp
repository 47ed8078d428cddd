#include "platform/net/tap_device.h"

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>

#include "platform/net/net_error.h"

namespace quorvane {

TapDevice::TapDevice(const std::string& name) : device_(open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC)) {
    ifreq request{};
    name.copy(request.ifr_name, IFNAMSIZ - 1);
    request.ifr_flags = IFF_TAP | IFF_NO_PI | IFF_VNET_HDR;
    // Taking merged frames saves the kernel's work and a system call for each segment.
    constexpr unsigned long kOffloads = TUN_F_CSUM | TUN_F_TSO4 | TUN_F_TSO_ECN;
    Require(device_ && ioctl(Fd(), TUNSETIFF, &request) == 0 && ioctl(Fd(), TUNSETOFFLOAD, kOffloads) == 0 &&
                ioctl(Fd(), TUNSETPERSIST, 1UL) == 0,
            "open the TAP device " + name);
}

std::span<const OffloadedFrame> TapDevice::Read() {
    size_t count = 0;
    for (; count < FrameBuffers::kCount; ++count) {
        const FrameVector place = buffers_.Place(count);
        const ssize_t size = readv(Fd(), place.data(), place.size());
        if (size <= 0) break;
        buffers_.Filled(count, static_cast<size_t>(size));
    }
    return buffers_.First(count);
}

void TapDevice::Write(std::span<const OffloadedFrame> frames) {
    for (const OffloadedFrame& frame : frames) {
        const FrameVector vector = VectorOf(frame);
        std::ignore = writev(Fd(), vector.data(), vector.size());
    }
}

}  // namespace quorvane
