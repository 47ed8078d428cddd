#include "driver/core/fragment_ports.h"

#include "driver/core/flow.h"

namespace quorvane::driver {

void FragmentPortCache::LookupFragmentPorts(Frame& frame) {
    FrameInfo& info = frame.info;
    if (!HasPorts(info.protocol) || !frame.IsFragment()) return;
    const DatagramId datagram = DatagramId::Of(frame);
    // Senders count their identifications up, so the datagrams that one has in flight never share a slot.
    Entry& entry = entries_[(HashOf(info.source, info.destination) + datagram.identification) % entries_.size()];
    if (info.PortsValid()) {
        entry = {datagram, info.source_port, info.destination_port};
    } else if (entry.datagram == datagram) {
        info.source_port = entry.source_port;
        info.destination_port = entry.destination_port;
        info.flags |= kFramePortsValid;
    }
}

}  // namespace quorvane::driver
