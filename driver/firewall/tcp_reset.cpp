#include "driver/firewall/tcp_reset.h"

#include "driver/core/checksum.h"

namespace quorvane::driver {

TcpReset::TcpReset(const Frame& syn) : length_(syn.info.link_header_length + kDatagramSize) {
    const MutableByteView datagram = MutableByteView(bytes_).subspan(syn.info.link_header_length, kDatagramSize);
    const MutableByteView segment = datagram.subspan(ipv4::kMinSize);
    CopyBytes(syn.LinkHeaderBytes(), bytes_);
    CopyBytes(syn.Datagram().first(ipv4::kMinSize), datagram);
    CopyBytes(syn.Transport().first(tcp::kMinSize), segment);
    AdjustLengthField(syn.medium, bytes_, static_cast<int>(kDatagramSize) - syn.info.total_length);

    Set(datagram, ipv4::kVersionAndLength, ipv4::kWithoutOptions);
    Set(datagram, ipv4::kTotalLength, kDatagramSize);
    Set(datagram, ipv4::kIdentification, syn.Identification() + 1);
    Set(datagram, ipv4::kFragment, Get(datagram, ipv4::kFragment) & ipv4::kDontFragment);
    SetIpChecksum(datagram);

    Set(segment, tcp::kSequence, Get(segment, tcp::kSequence) + 1);
    Set(segment, tcp::kDataOffset, tcp::kWithoutOptions);
    Set(segment, tcp::kFlags, kTcpRst);
    SetTransportChecksum(datagram);
}

}  // namespace quorvane::driver
