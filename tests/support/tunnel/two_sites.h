#pragma once

#include <map>
#include <optional>

#include "protocol/complex_filter.h"
#include "protocol/vpn_messages.h"
#include "tests/support/gateway/gateway.h"

namespace quorvane::test {

// A network 10.N.0.0/24 behind the gateway 192.0.2.N.
struct Branch {
    static constexpr const char* kOuterCard = "eth1";

    Branch(uint8_t branch_number, const Host& wire);

    uint32_t Address() const { return Ipv4(192, 0, 2, number); }
    uint32_t Network() const { return Ipv4(10, number, 0, 0); }
    uint32_t InsideAddress() const { return Ipv4(10, number, 0, 5); }

    const uint8_t number;
    Host inside;
    Host gateway;
};

// Two of them, not yet protected, and a host on the link between them that sees every frame on its cards:
//
//   a.inside ────── a.gateway ───────────── wire ───────────── b.gateway ────── b.inside
//   10.1.0.5        192.0.2.1       port1 192.0.2.9 port2      192.0.2.2        10.2.0.5
struct TwoSites {
    static constexpr uint32_t kWire = Ipv4(192, 0, 2, 9);

    TwoSites();

    Host wire;
    Branch a{1, wire};
    Branch b{2, wire};
};

// The same with running gateways, whose VPN IDs are "site-a" and "site-b".
//
// An agent announces its key at once and then only every 30 seconds. So that no test waits for that, the wire is on
// both lists of partners, and repeats what it has heard.
class PartnerSites : public TwoSites {
public:
    PartnerSites();

    Gateway& GatewayOf(const Branch& branch) { return &branch == &a ? gateway_a_ : gateway_b_; }
    const Branch& Other(const Branch& branch) const { return &branch == &a ? b : a; }

    // A strategy that enciphers all traffic between the two networks, or between the two ends of `tunnel`, which both
    // gateways then name alike. Returns when the agent has announced its key.
    void Install(const Branch& branch, uint16_t algorithm, const std::string& vpn_id = {},
                 const std::optional<AgentRule>& tunnel = {});

    // The next announcement that has not been heard yet.
    void AwaitAnnouncement(const Branch& branch);
    void RepeatAnnouncement(const Branch& branch);

    // Both installed, and each with the other's key.
    void Connect(uint16_t algorithm, const std::optional<AgentRule>& tunnel = {});

    CryptProperties PublicKeys(const Branch& branch);

    // Whether the branch shows for the other the digest that the other shows as its own.
    bool HasPartnersKey(const Branch& branch);

private:
    Gateway gateway_a_{a.gateway, Branch::kOuterCard};
    Gateway gateway_b_{b.gateway, Branch::kOuterCard};
    UniqueFd listener_;
    std::map<uint32_t, Bytes> announcements_;
};

}  // namespace quorvane::test
