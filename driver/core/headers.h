#pragma once

#include <algorithm>
#include <concepts>
#include <cstring>

#include "platform/bytes.h"
#include "protocol/ip.h"

// The one way into a frame's headers. Callers check a header's length once; a field beyond it stops the program
// rather than touch other memory.
namespace quorvane::driver {

// A big-endian number or a hardware address at a fixed place in a header.
template <typename T>
struct Field {
    size_t offset;
};

template <typename T>
constexpr T SwapOrder(T value) {
    if constexpr (std::same_as<T, uint16_t>) return __builtin_bswap16(value);
    if constexpr (std::same_as<T, uint32_t>) return __builtin_bswap32(value);
    return value;
}

template <typename T>
T Get(ByteView header, Field<T> field) {
    T value;
    std::memcpy(&value, header.subspan(field.offset, sizeof value).data(), sizeof value);
    return SwapOrder(value);
}

template <typename T>
void Set(MutableByteView header, Field<T> field, std::type_identity_t<T> value) {
    value = SwapOrder(value);
    std::memcpy(header.subspan(field.offset, sizeof value).data(), &value, sizeof value);
}

// To the start of `place`. The ranges of GCC 12 would copy byte by byte, which costs more than all the filtering.
inline void CopyBytes(ByteView bytes, MutableByteView place) {
    std::copy(bytes.begin(), bytes.end(), place.first(bytes.size()).begin());
}

namespace ethernet {
constexpr size_t kSize = 14;
constexpr Field<MacAddress> kDestination{0}, kSource{6};
constexpr Field<uint16_t> kType{12};  // up to kMaxLength it is the length of an 802.3 frame
constexpr uint16_t kMaxLength = 1500;
constexpr uint16_t kTypeIpv4 = 0x0800, kTypeArp = 0x0806, kTypeVlan = 0x8100, kTypeServiceVlan = 0x88A8;
}  // namespace ethernet

namespace arp {
constexpr size_t kSize = 28;
constexpr Field<uint16_t> kHardwareType{0}, kProtocolType{2}, kOperation{6};
constexpr Field<uint8_t> kHardwareLength{4}, kProtocolLength{5};
constexpr Field<MacAddress> kSenderHardware{8}, kTargetHardware{18};
constexpr Field<uint32_t> kSender{14}, kTarget{24};
constexpr uint16_t kRequest = 1, kReply = 2;
}  // namespace arp

namespace ipv4 {
constexpr size_t kMinSize = 20;
constexpr size_t kMaxTotalLength = 0xFFFF;
constexpr Field<uint8_t> kVersionAndLength{0}, kService{1}, kTimeToLive{8}, kProtocol{9};
constexpr Field<uint16_t> kTotalLength{2}, kIdentification{4}, kFragment{6}, kChecksum{10};
constexpr Field<uint32_t> kSource{12}, kDestination{16};
constexpr uint8_t kWithoutOptions = 0x45;  // as kVersionAndLength
constexpr uint16_t kDontFragment = 0x4000, kMoreFragments = 0x2000, kFragmentOffset = 0x1FFF;

inline size_t HeaderLength(ByteView header) {
    return size_t{4} * (Get(header, kVersionAndLength) & 0x0F);
}

// Whether `bytes` begin with all of an IPv4 header.
inline bool HasHeader(ByteView bytes) {
    return bytes.size() >= kMinSize && Get(bytes, kVersionAndLength) >> 4 == 4 && HeaderLength(bytes) >= kMinSize &&
           HeaderLength(bytes) <= bytes.size();
}

inline bool IsFragment(ByteView header) {
    return (Get(header, kFragment) & (kMoreFragments | kFragmentOffset)) != 0;
}

inline bool IsLaterFragment(ByteView header) {
    return (Get(header, kFragment) & kFragmentOffset) != 0;
}

constexpr uint8_t kEndOfOptions = 0, kNoOperation = 1, kLooseSourceRoute = 0x83, kStrictSourceRoute = 0x89;

// Whether the header's options name hosts for the datagram to go through. The search ends at an option that
// cannot be read, for the stack refuses such a header itself.
inline bool HasSourceRoute(ByteView header) {
    const ByteView options = header.first(HeaderLength(header)).subspan(kMinSize);
    for (size_t at = 0; at < options.size();) {
        const uint8_t type = options[at];
        if (type == kLooseSourceRoute || type == kStrictSourceRoute) return true;
        if (type == kEndOfOptions) return false;
        if (type == kNoOperation) {
            ++at;
            continue;
        }
        if (at + 1 >= options.size() || options[at + 1] < 2) return false;
        at += options[at + 1];
    }
    return false;
}
}  // namespace ipv4

// TCP and UDP headers begin alike.
constexpr Field<uint16_t> kSourcePort{0}, kDestinationPort{2};

constexpr bool HasPorts(uint16_t protocol) {
    return protocol == kProtocolTcp || protocol == kProtocolUdp;
}

namespace tcp {
constexpr size_t kMinSize = 20;
constexpr Field<uint32_t> kSequence{4}, kAcknowledgement{8};
constexpr Field<uint8_t> kDataOffset{12}, kFlags{13};
constexpr Field<uint16_t> kWindow{14}, kChecksum{16};
constexpr uint8_t kWithoutOptions = 0x50;  // as kDataOffset

inline size_t HeaderLength(ByteView header) {
    return size_t{4} * (Get(header, kDataOffset) >> 4);
}

inline bool HasHeader(ByteView bytes) {
    return bytes.size() >= kMinSize && HeaderLength(bytes) >= kMinSize && HeaderLength(bytes) <= bytes.size();
}
}  // namespace tcp

namespace udp {
constexpr size_t kSize = 8;
constexpr Field<uint16_t> kLength{4}, kChecksum{6};
}  // namespace udp

namespace icmp {
constexpr size_t kSize = 8;
constexpr size_t kCommonSize = 4;  // what all types share
constexpr Field<uint8_t> kType{0}, kCode{1};
constexpr Field<uint16_t> kChecksum{2};
constexpr Field<uint32_t> kGateway{4};
constexpr uint8_t kEchoReply = 0, kUnreachable = 3, kSourceQuench = 4, kRedirect = 5, kEchoRequest = 8,
                  kTimeExceeded = 11, kParameterProblem = 12, kTimestampRequest = 13, kInformationRequest = 15,
                  kAddressMaskRequest = 17;

// The messages that ask a host for an answer, as a SYN asks for a connection.
constexpr bool IsRequest(uint8_t type) {
    return type == kEchoRequest || type == kTimestampRequest || type == kInformationRequest ||
           type == kAddressMaskRequest;
}

// What may answer an echo request: its reply, and the errors about the conversation. A redirect asks the host to
// change its routes, which no answer does.
constexpr bool AnswersEcho(uint8_t type) {
    return type == kEchoReply || type == kUnreachable || type == kSourceQuench || type == kTimeExceeded ||
           type == kParameterProblem;
}
}  // namespace icmp

}  // namespace quorvane::driver
