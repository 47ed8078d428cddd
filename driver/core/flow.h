#pragma once

#include "protocol/fw_event.h"

namespace quorvane::driver {

// One direction of a conversation; the key of most of the driver's tables.
struct Flow {
    uint32_t source = 0;
    uint32_t destination = 0;
    uint16_t source_port = 0;
    uint16_t destination_port = 0;

    static Flow Of(const FrameInfo& info) {
        return {info.source, info.destination, info.source_port, info.destination_port};
    }

    Flow Reversed() const { return {destination, source, destination_port, source_port}; }
    bool operator==(const Flow&) const = default;
};

constexpr size_t HashOf(uint32_t first, uint32_t second = 0, uint32_t third = 0) {
    constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
    const uint64_t mixed = (uint64_t{first} << 32 | second) * kGoldenRatio;
    return ((mixed ^ mixed >> 32) + third) * kGoldenRatio >> 40;
}

constexpr size_t HashOf(const Flow& flow) {
    return HashOf(flow.source, flow.destination, uint32_t{flow.source_port} << 16 | flow.destination_port);
}

}  // namespace quorvane::driver
