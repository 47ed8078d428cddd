#pragma once

#include <optional>

#include "driver/core/link_header.h"
#include "protocol/fw_event.h"
#include "protocol/vpn_frames.h"

namespace quorvane::driver {

// A longer frame from the card is cut, which makes it malformed.
constexpr size_t kMaxReceivedFrame = 5120;

// Room behind a frame for the longest growth of an FTP address text.
constexpr size_t kSpareBytes = 12;

// A frame on its way through a chain. Once it is parsed and not malformed, all of its headers lie within it.
struct Frame {
    MutableByteView buffer;  // the frame and the spare bytes behind it
    size_t length = 0;
    Medium medium = Medium::Ethernet;
    FrameInfo info;
    std::optional<RuleEncryption> encryption;  // set by the firewall for the VPN

    MutableByteView Whole() const { return buffer.first(length); }
    ByteView LinkHeaderBytes() const { return Whole().first(info.link_header_length); }

    // The IP datagram or the ARP packet, without the link's padding.
    MutableByteView Datagram() const { return Whole().subspan(info.link_header_length, info.total_length); }

    bool IsArp() const { return info.protocol == kProtocolArp; }
    bool IsFragment() const { return ipv4::IsFragment(Datagram()); }
    bool IsLaterFragment() const { return ipv4::IsLaterFragment(Datagram()); }
    uint16_t Identification() const { return Get(Datagram(), ipv4::kIdentification); }

    // A later fragment's ports may be known, but it has neither transport header nor payload.
    bool HasHeaderOf(uint16_t protocol) const { return info.protocol == protocol && !IsLaterFragment(); }
    MutableByteView Transport() const { return Datagram().subspan(info.ip_header_length); }
    ByteView Payload() const { return IsLaterFragment() ? ByteView() : Datagram().subspan(info.payload_offset); }

    // A later TCP or UDP fragment whose first has not been seen.
    bool IsEarlyFragment() const { return HasPorts(info.protocol) && !info.PortsValid(); }
};

enum class FrameClass {
    Foreign,     // neither IP nor ARP; not the driver's business
    Parsed,      // the frame's info is filled, but for time, direction and tag
    Unreadable,  // malformed, or able to carry IP past the chains
};

FrameClass ParseFrame(Frame& frame);

// `bytes` is all that follows the link header. False for a malformed datagram.
bool ParseIpHeader(ByteView bytes, FrameInfo& info);

}  // namespace quorvane::driver
