#pragma once

#include <array>
#include <optional>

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
// overwritten freely and nothing ages them, but each direction has its own: what comes from the card, which anyone
// can send, never takes the place of what goes out.
class FragmentPortCache {
public:
    struct First {
        Direction direction{};
        DatagramId datagram;  // protocol 0 while unused, which no TCP or UDP fragment has
        uint16_t source_port = 0;
        uint16_t destination_port = 0;
    };

    // Gives a later fragment the ports of its first, if they are remembered. For a first fragment, what to remember
    // once it is let through, as it stands now: the facilities may translate it.
    std::optional<First> LookupFragmentPorts(Frame& frame) const;
    void Remember(const First& first);

private:
    static constexpr size_t kEntries = 2048;  // for each direction

    static size_t RoomOf(Direction direction) { return direction == Direction::Outbound ? 1 : 0; }
    static size_t SlotOf(const DatagramId& datagram);

    std::array<std::array<First, kEntries>, 2> rooms_{};  // by RoomOf
};

}  // namespace quorvane::driver
