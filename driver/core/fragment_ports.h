#pragma once

#include <array>

#include "driver/core/frame.h"

namespace quorvane::driver {

// What all fragments of one datagram have in common.
struct DatagramId {
    uint32_t source = 0;
    uint32_t destination = 0;
    uint16_t protocol = 0;
    uint16_t identification = 0;

    static DatagramId Of(const Frame& frame) {
        return {frame.info.source, frame.info.destination, frame.info.protocol, frame.Identification()};
    }
    bool operator==(const DatagramId&) const = default;
};

// Only the first fragment of a datagram carries its ports, yet rules and tables need them for all. Slots are
// overwritten freely and nothing ages them.
class FragmentPortCache {
public:
    // Remembers a first fragment's ports, or gives them to a later one.
    void LookupFragmentPorts(Frame& frame);

private:
    struct Entry {
        DatagramId datagram;  // protocol 0 while unused, which no TCP or UDP fragment has
        uint16_t source_port = 0;
        uint16_t destination_port = 0;
    };

    std::array<Entry, 2048> entries_{};
};

}  // namespace quorvane::driver
