#include "driver/core/link_header.h"

namespace quorvane::driver {
namespace {

namespace llc {
constexpr size_t kSnapSize = 8;
constexpr Field<uint16_t> kAccessPoints{0}, kType{6};
constexpr uint16_t kSnap = 0xAAAA;
}  // namespace llc

namespace token_ring {
constexpr size_t kSize = 14;
constexpr Field<MacAddress> kDestination{2};
constexpr Field<uint8_t> kSourceStart{8}, kRoutingControl{14};
constexpr uint8_t kSourceRouted = 0x80, kRouteLength = 0x1F;
}  // namespace token_ring

std::optional<LinkHeader> WithSnapAt(size_t offset, ByteView frame) {
    if (frame.size() < offset + llc::kSnapSize) return std::nullopt;
    const ByteView header = frame.subspan(offset);
    const bool snap = Get(header, llc::kAccessPoints) == llc::kSnap;
    return LinkHeader{offset + llc::kSnapSize, snap ? Get(header, llc::kType) : uint16_t{0}};
}

std::optional<LinkHeader> ParseEthernet(ByteView frame) {
    if (frame.size() < ethernet::kSize) return std::nullopt;
    const uint16_t type = Get(frame, ethernet::kType);
    if (type > ethernet::kMaxLength) return LinkHeader{ethernet::kSize, type};

    const ByteView data = frame.subspan(ethernet::kSize);
    if (data.size() < sizeof llc::kSnap) return std::nullopt;
    if (Get(data, llc::kAccessPoints) != llc::kSnap) return LinkHeader{ethernet::kSize};
    return WithSnapAt(ethernet::kSize, frame);
}

std::optional<LinkHeader> ParseTokenRing(ByteView frame) {
    using namespace token_ring;
    if (frame.size() < kSize + llc::kSnapSize) return std::nullopt;
    const bool routed = (Get(frame, kSourceStart) & kSourceRouted) != 0;
    return WithSnapAt(kSize + (routed ? Get(frame, kRoutingControl) & kRouteLength : 0), frame);
}

bool HasEthernetHeaders(Medium medium) {
    return medium == Medium::Ethernet || medium == Medium::Wan;
}

}  // namespace

std::optional<LinkHeader> ParseLinkHeader(Medium medium, ByteView frame) {
    if (HasEthernetHeaders(medium)) return ParseEthernet(frame);
    return medium == Medium::TokenRing ? ParseTokenRing(frame) : LinkHeader{};
}

Field<MacAddress> LinkDestination(Medium medium) {
    return HasEthernetHeaders(medium) ? ethernet::kDestination : token_ring::kDestination;
}

void AdjustLengthField(Medium medium, MutableByteView frame, int delta) {
    if (!HasEthernetHeaders(medium)) return;
    const uint16_t length = Get(frame, ethernet::kType);
    if (length < ethernet::kMaxLength) Set(frame, ethernet::kType, static_cast<uint16_t>(length + delta));
}

}  // namespace quorvane::driver
