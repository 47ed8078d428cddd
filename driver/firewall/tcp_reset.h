#pragma once

#include <array>

#include "driver/core/frame.h"

namespace quorvane::driver {

// The frame that calls off a connection in the name of the side that asked for it.
class TcpReset {
public:
    TcpReset() = default;
    explicit TcpReset(const Frame& syn);

    ByteView View() const { return ByteView(bytes_).first(length_); }

private:
    static constexpr size_t kDatagramSize = ipv4::kMinSize + tcp::kMinSize;

    std::array<uint8_t, kMaxLinkHeader + kDatagramSize> bytes_{};
    size_t length_ = 0;
};

}  // namespace quorvane::driver
