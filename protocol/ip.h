#pragma once

#include <array>
#include <optional>

#include "protocol/byte_reader.h"
#include "protocol/byte_writer.h"

namespace quorvane {

constexpr uint16_t kProtocolAny = 0;
constexpr uint16_t kProtocolIcmp = 1;
constexpr uint16_t kProtocolTcp = 6;
constexpr uint16_t kProtocolUdp = 17;
constexpr uint16_t kProtocolIpsec = 50;
constexpr uint16_t kProtocolArp = 0x0806;  // an ARP frame's EtherType stands where the IP protocol would

constexpr uint8_t kTcpFin = 0x01;
constexpr uint8_t kTcpSyn = 0x02;
constexpr uint8_t kTcpRst = 0x04;
constexpr uint8_t kTcpPsh = 0x08;
constexpr uint8_t kTcpAck = 0x10;
constexpr uint8_t kTcpCwr = 0x80;

using MacAddress = std::array<uint8_t, 6>;

struct IpNetwork {
    static constexpr size_t kSize = 8;
    uint32_t address = 0;
    uint32_t mask = 0;

    bool Contains(uint32_t host) const { return (host & mask) == (address & mask); }
    bool operator==(const IpNetwork&) const = default;
};
void EncodeIpNetwork(ByteWriter& out, const IpNetwork& network);
std::optional<IpNetwork> DecodeIpNetwork(ByteReader& in);

// The mask of the address's class; classes D and E count as C.
constexpr uint32_t ClassMask(uint32_t address) {
    return address >= 0xC0000000 ? 0xFFFFFF00 : address >= 0x80000000 ? 0xFFFF0000 : 0xFF000000;
}

constexpr bool IsNotClassBroadcast(uint32_t address) {
    return (address | ClassMask(address)) != 0xFFFFFFFF;
}

}  // namespace quorvane
