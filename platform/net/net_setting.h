#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace quorvane {

struct NextHop {
    std::string interface;  // empty for the one that the route is moved with
    unsigned flags = 0;
    unsigned extra_weight = 0;
    Bytes attributes;
};

// An address, a route or a permanent neighbour entry of an interface, in a form that can be given to another. It stays
// in the kernel's own words, so that no option is lost for being unknown here.
struct NetSetting {
    enum Kind : unsigned { kAddress, kRoute, kNeighbour };

    Kind kind = kAddress;
    Bytes head;
    Bytes attributes;

    // Of routes only.
    std::vector<NextHop> hops;
    bool is_fallback = false;      // it stands behind another with the same destination and metric
    uint32_t next_hop_object = 0;  // the kernel's number for the hops, if it keeps them apart from the route

    // From a message of the kernel's list. None unless it has been configured for this interface, as opposed to what
    // comes back by itself.
    static std::optional<NetSetting> FromKernel(Kind kind, ByteView message, int interface);

    // The message that names it on this interface.
    Bytes ToKernel(int interface) const;

    bool IsIpv6() const;
    bool LeadsThroughGateway() const;
    NetSetting WithoutDeadHops() const;

    // As "the route to 192.0.2.0".
    std::string Description() const;
};

// Equal for routes of which only the first in the kernel's list is used.
Bytes RouteKey(ByteView message);

}  // namespace quorvane
