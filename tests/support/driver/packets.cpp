#include "tests/support/driver/packets.h"

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane::test {
namespace {

constexpr size_t kLinkSize = 14, kIpSize = 20;
constexpr uint16_t kDontFragment = 0x4000, kMoreFragments = 0x2000;

Bytes WithChecksum(Bytes data, size_t offset, ByteView pseudo_header = {}) {
    const Bytes covered = ByteWriter().Append(pseudo_header).Append(data).U8(0).Take();
    uint32_t sum = 0;
    for (ByteReader in(covered); in.Remaining() >= 2;) sum += in.BigU16();
    while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
    return Patched(std::move(data), offset, ByteWriter().BigU16(static_cast<uint16_t>(~sum)).Take());
}

Bytes Ethernet(uint16_t type, ByteView head, ByteView rest = {}) {
    return ByteWriter().Append(kGatewayMac).Append(kPeerMac).BigU16(type).Append(head).Append(rest).Take();
}

Bytes IpPiece(uint32_t source, uint32_t destination, uint8_t protocol, ByteView contents, uint16_t identification,
              uint16_t fragment) {
    ByteWriter header;
    header.U8(0x45).U8(0).BigU16(kIpSize + contents.size()).BigU16(identification).BigU16(fragment);
    header.U8(64).U8(protocol).U16(0).BigU32(source).BigU32(destination);
    return Ethernet(0x0800, WithChecksum(header.Take(), 10), contents);
}

Bytes WithPorts(Endpoint from, Endpoint to, uint8_t protocol, ByteView after_ports, size_t checksum_offset,
                uint16_t identification) {
    const Bytes contents = ByteWriter().BigU16(from.port).BigU16(to.port).Append(after_ports).Take();
    ByteWriter pseudo_header;
    pseudo_header.BigU32(from.address).BigU32(to.address).BigU16(protocol).BigU16(contents.size());
    return Ip(from.address, to.address, protocol, WithChecksum(contents, checksum_offset, pseudo_header.View()),
              identification);
}

}  // namespace

Bytes Ip(uint32_t source, uint32_t destination, uint8_t protocol, ByteView contents, uint16_t identification) {
    return IpPiece(source, destination, protocol, contents, identification, kDontFragment);
}

Bytes SourceRouted(const Bytes& frame, uint32_t first_hop, uint8_t option) {
    constexpr uint8_t kNoOperation = 1, kFirstAddress = 4;
    const ByteView datagram = ByteView(frame).subspan(kLinkSize);
    ByteReader in(datagram);
    const uint8_t version_and_length = in.U8();
    in.Skip(3);
    const uint16_t identification = in.BigU16(), fragment = in.BigU16();
    const uint8_t time_to_live = in.U8(), protocol = in.U8();
    in.Skip(2);
    const uint32_t source = in.BigU32(), destination = in.BigU32();
    const ByteView contents = datagram.subspan(size_t{4} * (version_and_length & 0x0F));

    ByteWriter options;
    options.U8(option).U8(7).U8(kFirstAddress).BigU32(destination).U8(kNoOperation);
    ByteWriter header;
    header.U8(0x47).U8(0).BigU16(kIpSize + options.View().size() + contents.size()).BigU16(identification);
    header.BigU16(fragment)
        .U8(time_to_live)
        .U8(protocol)
        .U16(0)
        .BigU32(source)
        .BigU32(first_hop)
        .Append(options.View());
    return Ethernet(0x0800, WithChecksum(header.Take(), 10), contents);
}

Bytes Tcp(Endpoint from, Endpoint to, const TcpDetails& details) {
    ByteWriter rest;
    rest.BigU32(details.sequence).BigU32(details.acknowledgement).U8(0x50).U8(details.flags).BigU16(8192).Zeros(4);
    return WithPorts(from, to, kProtocolTcp, rest.Append(AsBytes(details.data)).View(), 16, details.identification);
}

Bytes Udp(Endpoint from, Endpoint to, std::string_view data, uint16_t identification) {
    const Bytes rest = ByteWriter().BigU16(8 + data.size()).Zeros(2).Append(AsBytes(data)).Take();
    return WithPorts(from, to, kProtocolUdp, rest, 6, identification);
}

Bytes Icmp(uint32_t source, uint32_t destination, uint8_t type, uint32_t rest_of_header, ByteView data) {
    const Bytes message = ByteWriter().U8(type).Zeros(3).BigU32(rest_of_header).Append(data).Take();
    return Ip(source, destination, kProtocolIcmp, WithChecksum(message, 2));
}

Bytes Arp(uint16_t operation, MacAddress sender_hardware, uint32_t sender, MacAddress target_hardware,
          uint32_t target) {
    ByteWriter packet;
    packet.BigU16(1).BigU16(0x0800).U8(6).U8(4).BigU16(operation);
    packet.Append(sender_hardware).BigU32(sender).Append(target_hardware).BigU32(target);
    return Ethernet(kProtocolArp, packet.View());
}

Bytes DatagramOf(const Bytes& frame) {
    return ToBytes(ByteView(frame).subspan(kLinkSize));
}

std::vector<Bytes> Fragments(const Bytes& frame, size_t size) {
    ByteReader in(frame);
    in.Skip(kLinkSize + 4);
    const uint16_t identification = in.BigU16();
    in.Skip(3);
    const uint8_t protocol = in.U8();
    in.Skip(2);
    const uint32_t source = in.BigU32(), destination = in.BigU32();

    std::vector<Bytes> fragments;
    for (size_t offset = 0; !in.AtEnd(); offset += size) {
        const ByteView data = in.Take(std::min(size, in.Remaining()));
        fragments.push_back(IpPiece(source, destination, protocol, data, identification,
                                    offset / 8 | (in.AtEnd() ? 0 : kMoreFragments)));
    }
    return fragments;
}

Bytes Patched(Bytes frame, size_t offset, const Bytes& bytes) {
    for (const uint8_t byte : bytes) frame.at(offset++) = byte;
    return frame;
}

std::string PortmapperReply(uint32_t port) {
    return std::string(AsText(ByteWriter().BigU32(77).BigU32(1).Zeros(16).BigU32(port).View()));
}

}  // namespace quorvane::test
