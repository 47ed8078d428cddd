#include "driver/core/fragment_ports.h"

#include "driver/core/flow.h"

namespace quorvane::driver {

std::optional<FragmentPortCache::First> FragmentPortCache::LookupFragmentPorts(Frame& frame) const {
    FrameInfo& info = frame.info;
    if (!HasPorts(info.protocol) || !frame.IsFragment()) return std::nullopt;
    const DatagramId datagram = DatagramId::Of(frame);
    if (info.PortsValid()) return First{info.direction, datagram, info.source_port, info.destination_port};
    if (const First& first = rooms_[RoomOf(info.direction)][SlotOf(datagram)]; first.datagram == datagram) {
        info.source_port = first.source_port;
        info.destination_port = first.destination_port;
        info.flags |= kFramePortsValid;
    }
    return std::nullopt;
}

void FragmentPortCache::Remember(const First& first) {
    rooms_[RoomOf(first.direction)][SlotOf(first.datagram)] = first;
}

// Senders count their identifications up, so the datagrams that one has in flight never share a slot.
size_t FragmentPortCache::SlotOf(const DatagramId& datagram) {
    return (HashOf(datagram.source, datagram.destination) + datagram.identification) % kEntries;
}

}  // namespace quorvane::driver
