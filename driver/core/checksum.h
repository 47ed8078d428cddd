#pragma once

#include "driver/core/headers.h"

namespace quorvane::driver {

// The one's-complement sum of `initial` and the data's big-endian words, not complemented.
uint16_t InetChecksum(ByteView data, uint32_t initial = 0);

// Fills in the field that makes `data` sum up right.
void SetChecksum(MutableByteView data, Field<uint16_t> field, uint32_t initial = 0);

// Keeps a checksum right, or as wrong as it was, when a 16-bit or 32-bit value that it covers changes.
void UpdateChecksum(MutableByteView header, Field<uint16_t> field, uint32_t old_value, uint32_t new_value);

// The same for a TCP or UDP header. A UDP datagram that was sent without a checksum stays so.
void UpdateTransportChecksum(MutableByteView header, uint16_t protocol, uint32_t old_value, uint32_t new_value);

// These take a whole datagram, from its IP header to its last byte; the last three want TCP or UDP in it.
void SetIpChecksum(MutableByteView datagram);
bool IpChecksumIsRight(ByteView datagram);
uint16_t PseudoHeaderSum(ByteView datagram);
void SetTransportChecksum(MutableByteView datagram);
bool TransportChecksumIsRight(ByteView datagram);

// To UDP a checksum of 0 means none, so it sends the other zero of one's complement.
constexpr uint16_t NeverZero(uint16_t checksum) {
    return checksum != 0 ? checksum : 0xFFFF;
}

}  // namespace quorvane::driver
