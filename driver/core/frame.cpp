#include "driver/core/frame.h"

namespace quorvane::driver {
namespace {

// How much of a first fragment or whole datagram precedes its payload; none when the header is not all there.
std::optional<size_t> TransportHeaderLength(uint16_t protocol, ByteView transport) {
    switch (protocol) {
        case kProtocolTcp:
            return tcp::HasHeader(transport) ? std::optional(tcp::HeaderLength(transport)) : std::nullopt;
        case kProtocolUdp: return transport.size() >= udp::kSize ? std::optional(udp::kSize) : std::nullopt;
        case kProtocolIcmp: return transport.size() >= icmp::kSize ? std::optional(icmp::kCommonSize) : std::nullopt;
        default: return 0;
    }
}

bool ParseArpPacket(ByteView packet, FrameInfo& info) {
    if (packet.size() < arp::kSize || Get(packet, arp::kProtocolType) != ethernet::kTypeIpv4) return false;
    info.source = Get(packet, arp::kSender);
    info.destination = Get(packet, arp::kTarget);
    info.total_length = arp::kSize;
    info.protocol = kProtocolArp;
    return true;
}

}  // namespace

FrameClass ParseFrame(Frame& frame) {
    const std::optional<LinkHeader> link = ParseLinkHeader(frame.medium, frame.Whole());
    if (!link) return FrameClass::Unreadable;
    frame.info = {.link_header_length = static_cast<uint8_t>(link->length)};
    const ByteView data = frame.Whole().subspan(link->length);
    switch (link->type) {
        case ethernet::kTypeIpv4: return ParseIpHeader(data, frame.info) ? FrameClass::Parsed : FrameClass::Unreadable;
        case ethernet::kTypeArp: return ParseArpPacket(data, frame.info) ? FrameClass::Parsed : FrameClass::Foreign;
        // The kernel would strip a tag of VLAN 0 and take what is inside for plain IP.
        case ethernet::kTypeVlan:
        case ethernet::kTypeServiceVlan: return FrameClass::Unreadable;
        default: return FrameClass::Foreign;
    }
}

bool ParseIpHeader(ByteView bytes, FrameInfo& info) {
    if (!ipv4::HasHeader(bytes)) return false;
    info.source = Get(bytes, ipv4::kSource);
    info.destination = Get(bytes, ipv4::kDestination);
    info.total_length = Get(bytes, ipv4::kTotalLength);
    info.protocol = Get(bytes, ipv4::kProtocol);
    info.payload_offset = info.ip_header_length = static_cast<uint8_t>(ipv4::HeaderLength(bytes));
    if (info.total_length < info.ip_header_length || info.total_length > bytes.size()) return false;
    if (ipv4::IsLaterFragment(bytes)) return true;

    const ByteView transport = bytes.first(info.total_length).subspan(info.ip_header_length);
    const std::optional<size_t> header_length = TransportHeaderLength(info.protocol, transport);
    if (!header_length) return false;
    info.payload_offset += *header_length;
    if (info.protocol == kProtocolTcp) info.tcp_flags = Get(transport, tcp::kFlags);
    if (HasPorts(info.protocol)) {
        info.source_port = Get(transport, kSourcePort);
        info.destination_port = Get(transport, kDestinationPort);
        info.flags |= kFramePortsValid;
    }
    return true;
}

}  // namespace quorvane::driver
