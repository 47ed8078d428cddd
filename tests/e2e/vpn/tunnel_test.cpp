// Real traffic between two real gateways, watched and disturbed from the link between them.

#include <gmock/gmock.h>

#include "protocol/ip.h"
#include "protocol/partner_messages.h"
#include "tests/support/eventually.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/tunnel/two_sites.h"

namespace quorvane::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

constexpr const char* kInTheClear = "ip and not proto 50 and not udp port 1501";

// The frames that gateway A's card sends and receives, as tcpdump prints them.
class Capture {
public:
    Capture(const Host& wire, const std::string& filter, const std::string& options = "")
        : wire_(wire),
          job_(wire.Start(fmt::format(
              "exec tcpdump -nlt -Z root -s 2000 -B 32768 --immediate-mode -i port1 {} '({}) or udp port 9'", options,
              filter))) {
        EXPECT_TRUE(job_.WaitForOutput("bytes\n"));
    }

    // A datagram of the wire's own marks the end.
    std::string Finish() const {
        const std::string_view mark = "IP 192.0.2.9.9 > 192.0.2.1.9";
        const UniqueFd socket = wire_.In([] { return OpenUdp({.port = 9}); });
        EXPECT_TRUE(Eventually([&] {
            SendDatagram(socket.Get(), {Ipv4(192, 0, 2, 1), 9}, {});
            return job_.Output().find(mark) != std::string::npos;
        }));
        const std::string text = job_.Output();
        const size_t first = text.find("bytes\n") + 6;
        return text.substr(first, text.find(mark) - first);
    }

private:
    const Host& wire_;
    Job job_;
};

class VpnTunnel : public testing::Test, public PartnerSites {
protected:
    bool PingsThrough() { return Pings(a.inside, b.InsideAddress()); }

    // Some pings of one flow may be lost, as long as it recovers.
    bool PingsResume() {
        return Eventually([this] { return Pings(a.inside, b.InsideAddress(), Milliseconds(100)); });
    }

    static AlertRecord NextAlertOf(Manager& observer, AlertId id) {
        AlertRecord alert;
        while (alert.id != id) alert = observer.NextAlert();
        return alert;
    }
};

class VpnAlgorithm : public VpnTunnel, public testing::WithParamInterface<uint16_t> {};
INSTANTIATE_TEST_SUITE_P(Both, VpnAlgorithm, testing::Values(kAlgorithmRc2, kAlgorithmRc4));

TEST_P(VpnAlgorithm, FullSizePacketsAndALongCopyArriveAndNothingCanBeRead) {
    const Capture clear(wire, kInTheClear);
    Connect(GetParam());
    EXPECT_TRUE(PingsThrough());

    const Capture fragments(wire, "proto 50 and ip[6:2] & 0x3fff != 0");
    EXPECT_TRUE(a.inside.Run("ping -M do -s 1472 -c 1 -W 30 10.2.0.5"));
    EXPECT_THAT(
        fragments.Finish(),
        testing::MatchesRegex("(IP 192.0.2.1 > 192.0.2.2: [^\n]*\n){2}(IP 192.0.2.2 > 192.0.2.1: [^\n]*\n){2}"));
    EXPECT_TRUE(a.inside.Run("ping -s 6000 -c 1 -W 30 10.2.0.5"));

    const ScratchDir folder;
    const std::string sent = Quoted((folder / "sent").string());
    const std::string received = Quoted((folder / "received").string());
    const Capture contents(wire, "ip", "-A");
    Job server = b.inside.Start("exec socat -d -d -u TCP-LISTEN:7000 CREATE:" + received);
    ASSERT_TRUE(server.WaitForOutput("listening"));
    a.inside.Must(fmt::format("seq -f 'confidential %07g' 100000 > {0} && socat -u OPEN:{0} TCP:10.2.0.5:7000", sent));
    EXPECT_EQ(server.Finish(), 0);
    EXPECT_TRUE(b.inside.Run(fmt::format("cmp {} {}", sent, received)));
    const std::string seen = contents.Finish();
    EXPECT_GT(seen.size(), 1000000);
    EXPECT_EQ(seen.find("confidential"), std::string::npos);
    EXPECT_EQ(clear.Finish(), "");

    Manager diagnostics = GatewayOf(a).Session(Role::RemoteDiagnostics);
    EXPECT_THAT(diagnostics.Diagnose("-f3:2.0.0"), HasSubstr("P:192.0.2.2 S:10.1.0.5 D:10.2.0.5"));
    EXPECT_THAT(diagnostics.Diagnose("-f3:3.0.0"), HasSubstr("Partner SA receive: 192.0.2.2"));
    EXPECT_THAT(diagnostics.Diagnose("-s3"), HasSubstr("Agent doesn't support the Requested_Info for this number"));
}

TEST_F(VpnTunnel, PlainPacketsAreRefusedAndAStoppedAgentDisclosesNothing) {
    Connect(kAlgorithmRc4);
    const EchoServer server(a.inside, 7);
    wire.Must("ip address add 10.2.0.5/32 dev lo && ip route add 10.1.0.0/24 via 192.0.2.1");
    const Endpoint echo{a.InsideAddress(), 7};
    EXPECT_FALSE(UdpEchoes(wire, echo, 100, {b.InsideAddress(), 1111}, kToBeRefused));
    EXPECT_TRUE(UdpEchoes(b.inside, echo, 100, {b.InsideAddress(), 2222}));
    EXPECT_FALSE(UdpEchoes(wire, echo, 100, {b.InsideAddress(), 2222}, kToBeRefused));
    EXPECT_THAT(server.Peers(), testing::ElementsAre(Endpoint{b.InsideAddress(), 2222}));

    const Capture clear(wire, kInTheClear);
    for (const Branch* stopped : {&b, &a}) {
        GatewayOf(*stopped).KillAgent();
        EXPECT_FALSE(Pings(a.inside, b.InsideAddress(), kToBeRefused));
        EXPECT_FALSE(Pings(b.inside, a.InsideAddress(), kToBeRefused));
    }
    EXPECT_EQ(clear.Finish(), "");
}

TEST_F(VpnTunnel, AWrongVpnIdIsReportedAndCanBeCorrectedWithoutARestart) {
    Manager observer = GatewayOf(a).Session(Role::Observer);
    Install(b, kAlgorithmRc4, "typo");
    EXPECT_EQ(NextAlertOf(observer, AlertId::KeyExchangeFromStranger).source, b.Address());

    Install(a, kAlgorithmRc4);
    RepeatAnnouncement(b);
    EXPECT_EQ(NextAlertOf(observer, AlertId::WrongVpnId).source, b.Address());
    EXPECT_FALSE(PublicKeys(a).partners[0].key_known);
    EXPECT_FALSE(Pings(a.inside, b.InsideAddress(), kToBeRefused));

    Install(b, kAlgorithmRc4);
    RepeatAnnouncement(a);
    EXPECT_TRUE(PingsResume());
}

// A message overheard on the way and sent again by another host carries nothing in.
TEST_F(VpnTunnel, TakesNoRecordedMessageFromAnotherHost) {
    Connect(kAlgorithmRc4);
    const EchoServer service(b.inside, 7);
    const UniqueFd eavesdropper = b.gateway.In([] { return OpenRawIp(kProtocolIpsec); });
    EXPECT_TRUE(UdpEchoes(a.inside, {b.InsideAddress(), 7}));
    Bytes overheard(2000);
    overheard.resize(ReceiveDatagram(eavesdropper.Get(), overheard).value().size);
    const size_t delivered = service.Peers().size();

    const UniqueFd raw = wire.In([] { return OpenRawIp(kProtocolIpsec); });
    EXPECT_TRUE(SendDatagram(raw.Get(), {b.Address()}, ByteView(overheard).subspan(20)));
    EXPECT_FALSE(Eventually([&] { return service.Peers().size() > delivered; }, kToBeRefused));
    EXPECT_TRUE(UdpEchoes(a.inside, {b.InsideAddress(), 7}));
}

// A tunnel whose rule names any network at the partner's end carries nothing from a network that this gateway routes
// inside: the partner, or whoever writes into its datagrams on the way, would reach the hosts there under any rule
// between the two, past the check of sources that frames from the card meet.
TEST_F(VpnTunnel, TakesNoSourceOutOfTheTunnelThatTheGatewayRoutesInside) {
    const Endpoint second_inside{Ipv4(10, 3, 0, 3), 4000};
    b.gateway.Must("ip address add 10.3.0.1/24 dev eth0 && sysctl -qw net.ipv4.conf.all.rp_filter=2");
    a.gateway.Must("sysctl -qw net.ipv4.conf.all.rp_filter=0 net.ipv4.conf.eth0.rp_filter=0");
    a.inside.Must("ip address add 10.3.0.3/32 dev eth0");
    Connect(kAlgorithmRc4, AgentRule{.source = RuleAddresses::Network(Ipv4(10, 2, 0, 0), Ipv4(255, 255, 255, 0))});
    const EchoServer service(b.inside, 7);
    EXPECT_TRUE(UdpEchoes(a.inside, {b.InsideAddress(), 7}));
    EXPECT_FALSE(UdpEchoes(a.inside, {b.InsideAddress(), 7}, 100, second_inside, kToBeRefused));
    const auto reached = [&] { return std::ranges::count(service.Peers(), second_inside) > 0; };
    EXPECT_FALSE(Eventually(reached, kToBeRefused));
    EXPECT_TRUE(UdpEchoes(a.inside, {b.InsideAddress(), 7}));
}

TEST_F(VpnTunnel, ItSurvivesARestartAndHostileDatagrams) {
    Connect(kAlgorithmRc4);
    EXPECT_TRUE(PingsThrough());
    GatewayOf(b).RestartAgent();
    AwaitAnnouncement(b);
    RepeatAnnouncement(a);
    EXPECT_TRUE(PingsResume());

    const UniqueFd eavesdropper = b.gateway.In([] { return OpenRawIp(kProtocolIpsec); });
    EXPECT_TRUE(PingsThrough());
    Bytes overheard(2000);
    overheard.resize(ReceiveDatagram(eavesdropper.Get(), overheard).value().size);
    EncipheredFrame live = DecodeEncipheredFrame(ByteView(overheard).subspan(20)).value();

    const UniqueFd raw = wire.In([] { return OpenRawIp(kProtocolIpsec); });
    const UniqueFd udp = wire.In([] { return OpenUdp(); });
    for (const size_t size : {0, 8, 9, 5144, 6000, 7000, 60000}) {
        const Bytes junk(size, 0xC3);
        live.datagram = junk;
        for (const Bytes& message :
             {junk, EncodeEncipheredFrame(live).value(), EncodePartnerResolution({1, a.Address(), junk}).value()}) {
            EXPECT_TRUE(SendDatagram(raw.Get(), {b.Address()}, message));
            EXPECT_TRUE(SendDatagram(udp.Get(), {b.Address(), kDefaultAgentUdpPort}, message));
        }
        EXPECT_TRUE(PingsThrough()) << size;
    }
    EXPECT_THAT(GatewayOf(b).Agent().Output(), Not(HasSubstr("refreshed")));
    EXPECT_EQ(GatewayOf(b).StopAgent(), 0);
}

}  // namespace
}  // namespace quorvane::test
