#include "tests/support/tunnel/two_sites.h"

#include <stdexcept>

#include <fmt/format.h>

#include "platform/socket.h"
#include "protocol/property_messages.h"
#include "tests/support/eventually.h"

namespace quorvane::test {
namespace {

constexpr uint16_t kLifetimeMinutes = 60;

std::string VpnIdOf(const Branch& branch) {
    return branch.number == 1 ? "site-a" : "site-b";
}

RuleAddresses NetworkOf(const Branch& branch) {
    return RuleAddresses::Network(branch.Network(), Ipv4(255, 255, 255, 0));
}

void Require(bool done, const char* step) {
    if (!done) throw std::runtime_error(std::string("Could not ") + step);
}

}  // namespace

Branch::Branch(uint8_t branch_number, const Host& wire) : number(branch_number) {
    Cable({inside, "eth0", fmt::format("10.{}.0.5/24", number)},
          {gateway, "eth0", fmt::format("10.{}.0.1/24", number)});
    Cable({gateway, kOuterCard, hostadtoa(Address()) + "/24"}, {wire, fmt::format("port{}", number), ""});
    inside.Must(fmt::format("ip route add default via 10.{}.0.1", number));
    EnableRouting(gateway);
}

TwoSites::TwoSites() {
    wire.Must(
        "ip link add hub type bridge mcast_snooping 0 && ip link set port1 master hub && ip link set port2 master hub "
        "&& "
        "ip address add 192.0.2.9/24 dev hub && ip link set hub up");
    a.gateway.Must("ip route add default via 192.0.2.2");
    b.gateway.Must("ip route add default via 192.0.2.1");
}

PartnerSites::PartnerSites() : listener_(wire.In([] { return OpenUdp({.port = kDefaultAgentUdpPort}); })) {
    gateway_a_.Start();
    gateway_b_.Start();
}

void PartnerSites::Install(const Branch& branch, uint16_t algorithm, const std::string& vpn_id,
                           const std::optional<AgentRule>& tunnel) {
    const Branch& other = Other(branch);
    const auto rule = [&](AgentRule traffic) {
        traffic.action = kActionPass | kActionEncrypt;
        return AgentCryptRule{traffic,
                              {.algorithm = algorithm, .lifetime = kLifetimeMinutes, .partner = other.Address()}};
    };
    const AgentRule covered = tunnel.value_or(AgentRule{.source = NetworkOf(a), .destination = NetworkOf(b)});
    const Bytes rules =
        EncodeComplexFilterMessage(
            {.name = "TUNNEL"},
            std::array{rule(covered), rule({.source = covered.destination, .destination = covered.source})})
            .value();
    const CryptProperties partners{.vpn_id = vpn_id.empty() ? VpnIdOf(branch) : vpn_id,
                                   .address = branch.Address(),
                                   .partners = {{other.Address(), "PARTNER", VpnIdOf(other)}, {kWire, "WIRE", "wire"}}};

    Manager manager = GatewayOf(branch).Commander();
    Require(manager.Ask(Request::LoadComplexFilter, rules).code == Reply::ComplexFilterLoaded &&
                manager.Ask(Request::LoadCryptProperties, EncodeCryptPropertiesRequest(partners)).code ==
                    Reply::CryptPropertiesLoaded &&
                manager.AskInParts(Request::LoadFwProperties, EncodePropertyMessages({})).back() == Reply::Ok,
            "install the strategy");
    manager.LogOut();
    AwaitAnnouncement(branch);
}

void PartnerSites::AwaitAnnouncement(const Branch& branch) {
    Bytes buffer(kMaxTlvMessageSize);
    Require(Eventually([&] {
                const std::optional<Datagram> datagram = ReceiveDatagram(listener_.Get(), buffer);
                if (datagram)
                    announcements_[datagram->sender.address] = ToBytes(ByteView(buffer).first(datagram->size));
                return datagram && datagram->sender == Endpoint{branch.Address(), kDefaultAgentUdpPort};
            }),
            "hear an announcement");
}

void PartnerSites::RepeatAnnouncement(const Branch& branch) {
    SendDatagram(listener_.Get(), {Other(branch).Address(), kDefaultAgentUdpPort}, announcements_.at(branch.Address()));
}

void PartnerSites::Connect(uint16_t algorithm, const std::optional<AgentRule>& tunnel) {
    Install(a, algorithm, {}, tunnel);
    Install(b, algorithm, {}, tunnel);
    RepeatAnnouncement(a);
    Require(Eventually([this] { return HasPartnersKey(a) && HasPartnersKey(b); }), "exchange the keys");
}

CryptProperties PartnerSites::PublicKeys(const Branch& branch) {
    Manager manager = GatewayOf(branch).Commander();
    const Response reply = manager.Ask(Request::GetPublicKeys);
    manager.LogOut();
    return DecodeCryptProperties(reply.body).value();
}

bool PartnerSites::HasPartnersKey(const Branch& branch) {
    const VpnPartnerItem partner = PublicKeys(branch).partners.at(0);
    return partner.key_known && partner.key_digest == PublicKeys(Other(branch)).key_digest;
}

}  // namespace quorvane::test
