#pragma once

#include <string_view>
#include <vector>

#include "platform/address.h"
#include "platform/bytes.h"
#include "protocol/ip.h"

// Ethernet frames with right checksums, addressed to kGatewayMac. They are built apart from the driver's own header
// code, so a translated frame can be compared with the one that it should have become.
namespace quorvane::test {

constexpr MacAddress kGatewayMac{2, 0, 0, 0, 0, 1};
constexpr MacAddress kPeerMac{2, 0, 0, 0, 0, 9};

struct TcpDetails {
    uint8_t flags = kTcpAck;
    uint32_t sequence = 1000;
    uint32_t acknowledgement = 5000;
    std::string_view data;
    uint16_t identification = 1;
};

Bytes Ip(uint32_t source, uint32_t destination, uint8_t protocol, ByteView contents, uint16_t identification = 1);
Bytes Tcp(Endpoint from, Endpoint to, const TcpDetails& details = {});
Bytes Udp(Endpoint from, Endpoint to, std::string_view data = "data", uint16_t identification = 1);
Bytes Icmp(uint32_t source, uint32_t destination, uint8_t type, uint32_t rest_of_header = 0, ByteView data = {});
Bytes Arp(uint16_t operation, MacAddress sender_hardware, uint32_t sender, MacAddress target_hardware, uint32_t target);

constexpr uint8_t kEchoReply = 0, kUnreachable = 3, kRedirect = 5, kEchoRequest = 8;

// The frame without its link header.
Bytes DatagramOf(const Bytes& frame);

// `size` is the data in each, a multiple of 8.
std::vector<Bytes> Fragments(const Bytes& frame, size_t size);

// The frame sent to `first_hop` instead, with a source route that goes on to its own destination.
constexpr uint8_t kLooseSourceRoute = 0x83, kStrictSourceRoute = 0x89;
Bytes SourceRouted(const Bytes& frame, uint32_t first_hop, uint8_t option = kLooseSourceRoute);

// The frame with some bytes overwritten, and nothing put right.
Bytes Patched(Bytes frame, size_t offset, const Bytes& bytes);

// The data of a portmapper's answer that names this port.
std::string PortmapperReply(uint32_t port);

}  // namespace quorvane::test
