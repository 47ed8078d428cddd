#pragma once

#include <optional>

#include "driver/core/headers.h"

namespace quorvane::driver {

// A WAN link presents Ethernet headers.
enum class Medium { Ethernet = 0, TokenRing = 1, Wan = 3 };

// Token Ring's, with the longest route.
constexpr size_t kMaxLinkHeader = 53;

struct LinkHeader {
    size_t length = 0;
    uint16_t type = 0;  // the EtherType; 0 for a frame that has none
};

// None for a frame that ends inside its link header.
std::optional<LinkHeader> ParseLinkHeader(Medium medium, ByteView frame);

Field<MacAddress> LinkDestination(Medium medium);

// Follows a change in the length of the data where the link header states that length.
void AdjustLengthField(Medium medium, MutableByteView frame, int delta);

}  // namespace quorvane::driver
