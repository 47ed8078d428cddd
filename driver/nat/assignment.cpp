#include "driver/nat/assignment.h"

#include "driver/core/checksum.h"

namespace quorvane::driver {

void Readdress(MutableByteView datagram, End end, const Assignment& assignment) {
    const Field<uint32_t> address_field = end == End::Source ? ipv4::kSource : ipv4::kDestination;
    const uint32_t old_address = Get(datagram, address_field);
    Set(datagram, address_field, assignment.address);
    UpdateChecksum(datagram, ipv4::kChecksum, old_address, assignment.address);

    const uint8_t protocol = Get(datagram, ipv4::kProtocol);
    if (!HasPorts(protocol) || ipv4::IsLaterFragment(datagram)) return;
    const MutableByteView transport = datagram.subspan(ipv4::HeaderLength(datagram));
    const Field<uint16_t> port_field = end == End::Source ? kSourcePort : kDestinationPort;
    const uint16_t old_port = Get(transport, port_field);
    const uint16_t new_port = assignment.port.value_or(old_port);
    Set(transport, port_field, new_port);

    const bool quote_ends_before_checksum = protocol == kProtocolTcp && transport.size() < tcp::kMinSize;
    if (quote_ends_before_checksum) return;
    UpdateTransportChecksum(transport, protocol, old_address, assignment.address);
    UpdateTransportChecksum(transport, protocol, old_port, new_port);
}

bool TranslateQuote(const IcmpError& error, End end, uint32_t address, const Assignment& assignment) {
    const bool from_here = end == End::Source;
    if (Get(error.Quote(), from_here ? ipv4::kDestination : ipv4::kSource) != address) return false;
    Readdress(error.Quote(), from_here ? End::Destination : End::Source, assignment);
    error.RenewChecksum();
    return true;
}

}  // namespace quorvane::driver
