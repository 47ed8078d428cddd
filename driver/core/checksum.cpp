#include "driver/core/checksum.h"

namespace quorvane::driver {
namespace {

constexpr uint16_t kAllOnes = 0xFFFF;

uint16_t Fold(uint64_t sum) {
    while (sum > kAllOnes) sum = (sum & kAllOnes) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

uint16_t Complement(uint16_t sum) {
    return static_cast<uint16_t>(~sum);
}

}  // namespace

// The sum is the same in either byte order and at any word size, so it is taken in the machine's own and turned
// round once.
uint16_t InetChecksum(ByteView data, uint32_t initial) {
    unsigned __int128 sum = 0;
    uint64_t word = 0;
    const size_t whole = data.size() - data.size() % sizeof word;
#pragma GCC unroll 8
    for (size_t i = 0; i < whole; i += sizeof word) {
        std::memcpy(&word, data.data() + i, sizeof word);
        sum += word;
    }
    word = 0;
    std::ranges::copy(data.subspan(whole), reinterpret_cast<uint8_t*>(&word));
    sum += word;
    const uint16_t native = Fold(uint64_t{Fold(static_cast<uint64_t>(sum))} + static_cast<uint64_t>(sum >> 64));
    return Fold(uint64_t{SwapOrder(native)} + initial);
}

void SetChecksum(MutableByteView data, Field<uint16_t> field, uint32_t initial) {
    Set(data, field, 0);
    Set(data, field, Complement(InetChecksum(data, initial)));
}

void UpdateChecksum(MutableByteView header, Field<uint16_t> field, uint32_t old_value, uint32_t new_value) {
    if (old_value == new_value) return;
    Set(header, field, Complement(Fold(uint64_t{Complement(Get(header, field))} + ~old_value + new_value)));
}

void UpdateTransportChecksum(MutableByteView header, uint16_t protocol, uint32_t old_value, uint32_t new_value) {
    if (protocol == kProtocolTcp) {
        UpdateChecksum(header, tcp::kChecksum, old_value, new_value);
    } else if (Get(header, udp::kChecksum) != 0) {
        UpdateChecksum(header, udp::kChecksum, old_value, new_value);
        Set(header, udp::kChecksum, NeverZero(Get(header, udp::kChecksum)));
    }
}

void SetIpChecksum(MutableByteView datagram) {
    SetChecksum(datagram.first(ipv4::HeaderLength(datagram)), ipv4::kChecksum);
}

bool IpChecksumIsRight(ByteView datagram) {
    return InetChecksum(datagram.first(ipv4::HeaderLength(datagram))) == kAllOnes;
}

uint16_t PseudoHeaderSum(ByteView datagram) {
    return Fold(uint64_t{Get(datagram, ipv4::kSource)} + Get(datagram, ipv4::kDestination) +
                Get(datagram, ipv4::kProtocol) + datagram.size() - ipv4::HeaderLength(datagram));
}

void SetTransportChecksum(MutableByteView datagram) {
    const MutableByteView transport = datagram.subspan(ipv4::HeaderLength(datagram));
    const bool is_tcp = Get(datagram, ipv4::kProtocol) == kProtocolTcp;
    SetChecksum(transport, is_tcp ? tcp::kChecksum : udp::kChecksum, PseudoHeaderSum(datagram));
    if (!is_tcp) Set(transport, udp::kChecksum, NeverZero(Get(transport, udp::kChecksum)));
}

bool TransportChecksumIsRight(ByteView datagram) {
    return InetChecksum(datagram.subspan(ipv4::HeaderLength(datagram)), PseudoHeaderSum(datagram)) == kAllOnes;
}

}  // namespace quorvane::driver
