#pragma once

#include "platform/address.h"
#include "tests/support/lab/host.h"

namespace quorvane::test {

// The usual network, routed and not yet protected:
//
//   inside                           gateway                          outside
//   eth0 10.0.0.5, 10.0.0.6 ──────── eth0 10.0.0.1
//                                    eth1 192.0.2.1 ───────────────── eth0 192.0.2.9
struct Site {
    static constexpr uint32_t kInside = Ipv4(10, 0, 0, 5);
    static constexpr uint32_t kSecondInside = Ipv4(10, 0, 0, 6);
    static constexpr uint32_t kGatewayInside = Ipv4(10, 0, 0, 1);
    static constexpr uint32_t kGatewayOutside = Ipv4(192, 0, 2, 1);
    static constexpr uint32_t kOutside = Ipv4(192, 0, 2, 9);
    static constexpr const char* kFilteredCard = "eth1";

    Site();

    Host inside;
    Host gateway;
    Host outside;
};

// Makes the host forward between its cards.
void EnableRouting(const Host& host);

}  // namespace quorvane::test
