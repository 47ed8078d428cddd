#pragma once

#include "agent/vpn/receive_associations.h"
#include "agent/vpn/send_associations.h"

namespace quorvane::test {

// One agent's keys and security associations, without its threads and sockets.
struct TunnelEnd {
    TunnelEnd(const Clock& time, CryptProperties own) : clock(time), properties(std::move(own)) {
        keys.CraInitCrypt();
        keys.LoadPartners(properties);
        agent::ReceiveAssociations::TunnelNetworks networks;
        for (const VpnPartnerItem& partner : properties.partners) networks[partner.address] = TunnelNetworks();
        receive.SetTunnelNetworks(networks);
    }

    // Between the two sites' inside networks.
    static std::vector<agent::ReceiveAssociations::TunnelEnds> TunnelNetworks() {
        return {{RuleAddresses::Network(Ipv4(10, 1, 0, 0), 0xFFFFFF00),
                 RuleAddresses::Network(Ipv4(10, 2, 0, 0), 0xFFFFFF00)}};
    }

    // Announces its key to the other, and gives the alert that this raises there.
    AlertId Tell(TunnelEnd& other) {
        return other.keys.HandleResolution(keys.Announce().message).value_or(AlertRecord()).id;
    }

    const Clock& clock;
    CryptProperties properties;
    agent::VpnTrace trace{clock};
    agent::KeyRing keys{clock};
    agent::SendAssociations send{keys, clock, trace};
    agent::ReceiveAssociations receive{keys, clock, trace};
};

constexpr uint32_t kSiteA = 0xC0000201;  // 192.0.2.1
constexpr uint32_t kSiteB = 0xC0000202;

inline CryptProperties SiteA() {
    return {.vpn_id = "site-a", .address = kSiteA, .partners = {{kSiteB, "B", "site-b"}}};
}

inline CryptProperties SiteB() {
    return {.vpn_id = "site-b", .address = kSiteB, .partners = {{kSiteA, "A", "site-a"}}};
}

}  // namespace quorvane::test
