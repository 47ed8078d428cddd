#include "tests/driver/conversation.h"

namespace quorvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr uint32_t kProxied = Ipv4(192, 0, 2, 15);

Bytes PeerAsks(uint32_t target) {
    return Arp(1, kPeerMac, kOutside, {}, target);
}

Bytes GatewayAsks(uint32_t sender, uint32_t target) {
    return Arp(1, kGatewayMac, sender, {}, target);
}

Bytes GatewayClaims(uint32_t address) {
    return Arp(2, kGatewayMac, address, kPeerMac, kOutside);
}

TEST(ArpProcessor, AnswersForItsGroup) {
    LocalDriver driver;
    Expect(driver, {In(PeerAsks(kGateway)).IsDropped(), Out(GatewayAsks(kGateway, kOutside)).IsDropped()});
    driver.Load(ArpDriverConfig{.configured = true,
                                .ranges = {{kProxied + 1, kProxied + 1, false}, {kProxied, kProxied + 5, true}}});
    const Step request = In(PeerAsks(kProxied)).Becomes(PeerAsks(kGateway));
    Expect(driver, {Out(GatewayAsks(kAnyAddress, kOutside)).Passes(), request,
                    Out(GatewayClaims(kGateway)).Becomes(GatewayClaims(kProxied)),
                    Out(GatewayClaims(kGateway)).Passes(), In(PeerAsks(kProxied + 1)).Passes(),
                    In(PeerAsks(kProxied + 6)).Passes(), Out(GatewayAsks(kGateway, kGateway)).IsDropped()});
    EXPECT_THAT(driver.ArpLog().entries,
                ElementsAre(ArpLogEntry{ArpRewrite{3}, kOutside, kProxied, kGateway, kPeerMac, {}},
                            ArpLogEntry{ArpRewrite{1}, kGateway, kOutside, kProxied, kGatewayMac, kPeerMac}));

    // A requester that asks again keeps one record.
    for (int i = 0; i < 1025; ++i) Expect(driver, {request});
    Expect(driver,
           {Out(GatewayClaims(kGateway)).Becomes(GatewayClaims(kProxied)), Out(GatewayClaims(kGateway)).Passes()});
    const ArpFrameLog log = driver.ArpLog();
    EXPECT_EQ(log.rewrites, 1026);
    EXPECT_THAT(log.entries, SizeIs(20));
    Expect(driver, {request});
    driver.Wait(10);
    Expect(driver, {Out(GatewayClaims(kGateway)).Passes()});
}

TEST(ArpProcessor, ForgedRequestsNeitherMisleadNorStarveIt) {
    LocalDriver driver;
    driver.Load(ArpDriverConfig{.configured = true, .ranges = {{kProxied, kProxied + 5, true}}});
    const auto asks = [](uint32_t sender, uint32_t target) { return Arp(1, kPeerMac, sender, {}, target); };
    // In the peer's hardware name from an address that nobody answers: the peer's own answer stays as it is.
    const uint32_t planted = Ipv4(192, 0, 2, 77);
    for (int i = 0; i < 10; ++i) Expect(driver, {In(asks(planted, kProxied)).Becomes(asks(planted, kGateway))});
    Expect(driver, {In(PeerAsks(kGateway)).Passes(), Out(GatewayClaims(kGateway)).Passes()});

    // Nor in its own name, where TCP/IP takes no such request and so never answers it: sent to another station's
    // hardware address, or of a hardware type or address lengths that it does not know.
    const Bytes own_name = asks(kOutside, kProxied);
    for (const Bytes& ignored : {Patched(own_name, 0, {2, 0, 0, 0, 0, 0x77}), Patched(own_name, 14, {0, 9}),
                                 Patched(own_name, 18, {7}), Patched(own_name, 19, {16})}) {
        Expect(driver, {In(ignored).IsDropped()});
    }
    Expect(driver, {In(PeerAsks(kGateway)).Passes(), Out(GatewayClaims(kGateway)).Passes()});
    const Bytes broadcast = Patched(own_name, 0, Bytes(6, 0xFF));
    Expect(driver, {In(broadcast).Becomes(Patched(PeerAsks(kGateway), 0, Bytes(6, 0xFF))),
                    Out(GatewayClaims(kGateway)).Becomes(GatewayClaims(kProxied))});

    // TCP/IP ignores a request from an address that no station has.
    for (const uint32_t sender : {Ipv4(127, 0, 0, 1), Ipv4(224, 0, 0, 9), Ipv4(255, 255, 255, 255), kGateway}) {
        Expect(driver, {In(asks(sender, kProxied)).IsDropped()});
    }
    // A thousand other stations asking first delay nobody's answer.
    for (uint32_t sender = Ipv4(198, 51, 100, 0); sender < Ipv4(198, 51, 104, 76); ++sender) {
        Expect(driver, {In(asks(sender, kProxied)).Becomes(asks(sender, kGateway))});
    }
    Expect(driver, {In(PeerAsks(kProxied)).Becomes(PeerAsks(kGateway)),
                    Out(GatewayClaims(kGateway)).Becomes(GatewayClaims(kProxied))});
}

TEST(ArpProcessor, ServesTheVirtualRouterByTheRealOne) {
    LocalDriver driver;
    const uint32_t virtual_router = Ipv4(192, 0, 2, 254), own = Ipv4(192, 0, 2, 2);
    const Bytes config = Encoded(EncodeArpDriverConfig, {virtual_router, kOutside, own, true});
    driver.Must(kIoctlArpSetConfig, config);
    EXPECT_FALSE(driver.Call(kIoctlArpSetConfig, Patched(Bytes(config.size()), 12, {1, 1}))) << "257 ranges";
    EXPECT_TRUE(driver.Call(kIoctlArpSetConfig, Bytes(config.size() - 1)));
    Expect(driver, {Out(GatewayAsks(kGateway, virtual_router)).Becomes(GatewayAsks(own, kOutside)),
                    In(Arp(2, kPeerMac, kOutside, kGatewayMac, own))
                        .Becomes(Arp(2, kPeerMac, virtual_router, kGatewayMac, kGateway))});
}

constexpr AgentRule kEncryptAll{.action = kActionPass | kActionEncrypt};
constexpr RuleEncryption kTunnel{.algorithm = 2, .option = 7, .lifetime = 600, .partner = kOutside};

TEST(VpnDiversion, QueuesWhatAnEncryptRuleMatches) {
    LocalDriver driver;
    driver.AddRule(kEncryptAll, kIoctlFwAddRule, kTunnel);
    const Bytes first = Udp(kClient, kServer, std::string(2940, 'x')),
                second = Udp(kClient, kServer, std::string(2440, 'y'));
    Expect(driver, {Out(Udp(kClient, kServer, std::string(5100, 'z'))).IsDropped(), Out(first).IsDropped(),
                    Out(second).IsDropped(), Out(Ip(kInside, kOutside, kProtocolIpsec, {})).Passes()});
    ByteWriter expected;
    expected.U32(0xC3C3C3A1).U32(2968).U32(0).U32(2).U16(7).U16(600).U16(0).U16(1030).U16(80).U16(0).U32(kOutside);
    EXPECT_EQ(driver.ExchangeFrames(), expected.Append(DatagramOf(first)).Take());
    EXPECT_THAT(driver.ExchangeFrames(), SizeIs(2500));

    for (int i = 0; i < 71; ++i) driver.Out(Icmp(kInside, kOutside, kEchoRequest));
    EXPECT_THAT(driver.ExchangeFrames(), SizeIs(70 * (32 + 28)));

    LocalDriver without_vpn(MaskOf(Facility::Firewall));
    without_vpn.AddRule(kEncryptAll);
    Expect(without_vpn, {Out(first).IsDropped()});
}

TEST(VpnDiversion, InjectsOnceAPartnerHasBeenHeard) {
    LocalDriver driver;
    driver.AddRule(kEncryptAll, kIoctlFwAddRule, kTunnel);
    const Bytes first = Udp(kServer, kClient, "first"), second = Udp(kServer, kClient, "second");
    const Bytes hello = Udp(kServer, {kGateway, 1501});
    driver.In(Patched(hello, 0, Bytes(6, 0xFF)));
    driver.ExchangeFrames({DatagramOf(first)});
    EXPECT_THAT(driver.Emitted(), IsEmpty());

    driver.In(hello);
    ByteWriter records;
    for (const Bytes& frame : {first, second, first}) EncodeVpnFrameRecord(records, DatagramOf(frame));
    driver.Must(kIoctlVpnExchangeFrames, records.View().first(records.Size() - 1));
    EXPECT_THAT(driver.Emitted(), ElementsAre(first, second));
    EXPECT_EQ(driver.FirewallEvents().records.back().frame.direction, Direction::Deciphered);
    EXPECT_EQ(driver.FirewallCounts().inbound.passed, 2);

    const FwRuleRecord answer = driver.Rules(RuleListType::Dynamic).at(0).record;
    EXPECT_EQ(std::pair(answer.rule.action, answer.encryption), std::pair(kEncryptAll.action, kTunnel));
    Expect(driver, {In(first).IsDropped()});
}

// A tunnel's rule may name any network at the partner's end, but none that the routes put inside: a datagram from
// there was forged, as the tunnel has no integrity check.
TEST(VpnDiversion, InjectsNothingFromASourceThatTheRoutesPutInside) {
    LocalDriver driver;
    driver.AddRule(kEncryptAll, kIoctlFwAddRule, kTunnel);
    driver::HostAddresses host{.hardware = kGatewayMac, .on_card = kGateway, .all = {kGateway, Ipv4(10, 0, 0, 1)}};
    host.routes = {{kGateway, 0xFFFFFFFF, false}, {Ipv4(10, 0, 0, 0), 0xFFFFFF00, false}, {kAnyAddress, 0, true}};
    driver.SetHostAddresses(host);
    driver.In(Udp(kServer, {kGateway, 1501}));
    const Bytes far = Udp(kServer, kClient, "far"), forged = Udp({Ipv4(10, 0, 0, 7), 22}, kClient, "forged");
    ByteWriter records;
    for (const Bytes& frame : {forged, far}) EncodeVpnFrameRecord(records, DatagramOf(frame));
    driver.Must(kIoctlVpnExchangeFrames, records.View());
    EXPECT_THAT(driver.Emitted(), ElementsAre(far));
    EXPECT_EQ(driver.FirewallCounts().inbound.dropped, 1);
    EXPECT_EQ(driver.FirewallEvents().records.front().reason, kReasonSpoofed);
}

// One rule encrypts, and those around it pass everything else.
class TunnelGuard : public ::testing::Test {
protected:
    static constexpr Endpoint kSsh{kInside, 22}, kRemote{kOutside, 1030};

    void Encrypt(AgentRule rule) {
        rule.action = kActionPass | kActionEncrypt;
        driver.AddRule(rule, kIoctlFwAddRule, kTunnel);
        driver.AddRule({.action = kActionPass});
    }

    bool IsDiverted(const Bytes& frame) {
        return driver.Out(frame).empty() && driver.ExchangeFrames().size() == 32 + DatagramOf(frame).size();
    }

    LocalDriver driver;
};

TEST_F(TunnelGuard, SortingMovesNoRulePastOneThatEncrypts) {
    for (const uint16_t port : {1, 2}) driver.AddRule({.destination_ports = RulePorts::Only(port), .action = 4});
    Encrypt({.destination = RuleAddresses::Host(kOutside)});
    for (const uint16_t port : {2, 3, 4}) driver.Out(Tcp(kClient, {kOutside + 1, port}));
    driver.Must(kIoctlFwSortRules);
    EXPECT_EQ(driver.Rules(RuleListType::Strategy).front().id, 2);
    EXPECT_TRUE(IsDiverted(Tcp(kClient, kServer)));
}

TEST_F(TunnelGuard, AForgedPacketOpensNoWayOutInTheClear) {
    const Endpoint web{kInside, 80};
    driver.AddRule({.destination_ports = RulePorts::Only(web.port), .action = kActionPass});
    Encrypt({.destination = RuleAddresses::Host(kOutside)});
    Expect(driver, {In(Tcp(kRemote, kClient)).Passes()});
    EXPECT_TRUE(IsDiverted(Tcp(kClient, kRemote)));

    // The rule above is an exception, and so are its answers.
    Expect(driver, {In(Tcp(kRemote, web)).Passes(), Out(Tcp(web, kRemote)).Passes()});
}

TEST_F(TunnelGuard, AnswersStayInTheTunnelWhenTheirRuleIsGone) {
    Encrypt({.source = RuleAddresses::Host(kOutside), .destination_ports = RulePorts::Only(kSsh.port)});
    EXPECT_TRUE(IsDiverted(Tcp(kSsh, kRemote)));
    Expect(driver, {In(Tcp(kRemote, kSsh)).IsDropped(), Out(Tcp(kClient, kServer)).Passes()});
}

TEST_F(TunnelGuard, AnErrorThatQuotesEncipheredTrafficTakesItsTunnel) {
    Encrypt({.source = RuleAddresses::Host(kOutside), .protocol = kProtocolUdp, .destination_ports = {53, 53}});
    const auto unreachable = [](uint16_t port) {
        return Icmp(kGateway, kOutside, kUnreachable, 0, DatagramOf(Udp(kRemote, {kInside, port}, "secret")));
    };
    EXPECT_TRUE(IsDiverted(unreachable(53)));
    Expect(driver, {Out(unreachable(54)).Passes()});
}

}  // namespace
}  // namespace quorvane::test
