#include <csignal>
#include <ctime>

#include "platform/files.h"
#include "protocol/counters_messages.h"
#include "protocol/nat_messages.h"
#include "protocol/record_codec.h"
#include "tests/e2e/firewall/commanded_site.h"
#include "tests/support/driver/packets.h"
#include "tests/support/driver/wire.h"

namespace quorvane::test {
namespace {

class Addressing : public CommandedSite {
protected:
    // The whole inside network behind one address.
    void InstallNat(uint32_t global) {
        Install({{.action = kActionPass}});
        const NatSingleRange range{Ipv4(10, 0, 0, 1), Ipv4(10, 0, 0, 254), global};
        InstallNat(
            {.network_count = 1, .port_substitution = 1, .networks = {{{Ipv4(192, 0, 2, 0), kInsideNetwork.mask}}}}, {},
            {&range, 1});
    }

    void InstallNat(const NatMainSettings& settings, std::span<const NatDynamicRange> dynamics,
                    std::span<const NatSingleRange> singles) {
        const StrategyLabel label{"OfficeNet1"};
        ASSERT_THAT(
            (std::vector{
                commander->Ask(Request::LoadNatMainSettings, EncodeNatMainMessage({label, settings})).code,
                commander->AskInParts(Request::LoadNatStatics, EncodeNatStaticsMessages(label, {})).back(),
                commander->AskInParts(Request::LoadNatDynamics, EncodeNatDynamicsMessages(label, dynamics)).back(),
                commander->AskInParts(Request::LoadNatOneAddresses, EncodeNatOneAddressMessages(label, singles))
                    .back()}),
            ElementsAre(Reply::NeedMore, Reply::NeedMore, Reply::NeedMore, Reply::Ok));
    }

    bool LeavesFrom(uint32_t address) {
        return Eventually(
            [&] { return UdpEchoes(inside, kWeb, 100, {}, kToBeRefused) && web.Peers().back().address == address; });
    }
};

TEST_F(Addressing, NatHidesTheInsideAlsoAfterDriverAndAgentStartAgain) {
    Start();
    const auto installed = static_cast<uint32_t>(std::time(nullptr));
    InstallNat(kGatewayOutside);
    EXPECT_EQ(std::filesystem::file_size(quorvane->File("OFFICENE.nat")), 4920u);
    const auto counters = [&] {
        return Decoded(DecodeNatCountersReply, commander->Ask(Request::GetNatCounters).body).value();
    };
    ASSERT_TRUE(TcpEchoes(inside, kWeb));
    EXPECT_EQ(web.Peers().back().address, kGatewayOutside);
    const NatCountersReply first = counters();
    EXPECT_EQ(first.strategy.name, "OFFICENE");
    EXPECT_NEAR(first.strategy.installed, installed, 2);
    EXPECT_GT(first.translated, 0u);
    ASSERT_TRUE(TcpEchoes(inside, kWeb));
    EXPECT_GT(counters().translated, first.translated);
    EXPECT_TRUE(ComesToShow("-s2", " 1=OneAddress_IP-pairs"));

    quorvane->KillAgent();
    quorvane->Driver().Child().Signal(SIGTERM);
    quorvane->Driver().Finish();
    Start();
    EXPECT_EQ(AwaitEvent(LogId::NatStrategyActivated).name, "OFFICENE");
    EXPECT_TRUE(LeavesFrom(kGatewayOutside));
}

TEST_F(Addressing, ADialUpLinkLendsNatItsAddress) {
    gateway.Must("ip link set eth1 down && ip link set eth1 name NdisWan1 up");
    Start("NdisWan1");
    InstallNat(0);
    EXPECT_TRUE(LeavesFrom(kGatewayOutside));
    gateway.Must("ip address flush morvi0 && ip address add 192.0.2.77/24 dev morvi0");
    const auto since = std::chrono::steady_clock::now();
    EXPECT_TRUE(LeavesFrom(Ipv4(192, 0, 2, 77)));
    const auto elapsed = std::chrono::steady_clock::now() - since;
    EXPECT_LT(elapsed, std::chrono::seconds(25)) << "the address is read every 20 seconds";
}

TEST_F(Addressing, FramesThatTheFirewallDropsKeepNoLeaseAlive) {
    Start();
    Install({Outwards(80)});
    // One global address, routed to the gateway.
    const uint32_t global = Ipv4(198, 51, 100, 1);
    const NatDynamicRange range{kInside, kSecondInside, 1, 1, 3, 0, 0};
    InstallNat(
        {.network_count = 1, .ageing = 1, .idle_minutes = 1, .networks = {{{Ipv4(198, 51, 100, 0), 0xFFFFFFFC}}}},
        {&range, 1}, {});
    outside.Must("ip route add 198.51.100.0/24 via 192.0.2.1");
    ASSERT_TRUE(TcpEchoes(inside, kWeb));
    ASSERT_EQ(web.Peers().back().address, global);

    const auto since = std::chrono::steady_clock::now();
    const Job stranger = outside.Start("exec bash -c 'while :; do echo knock >/dev/udp/198.51.100.1/9; sleep 5; done'");
    EXPECT_TRUE(Eventually([&] { return TcpEchoes(inside, kWeb, 1000, {kSecondInside}); }, std::chrono::minutes(3)));
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - since);
    EXPECT_EQ(web.Peers().back().address, global);
    EXPECT_LT(waited.count(), 130) << "a lease unused for a minute goes at the next minute's pass";
}

TEST_F(Addressing, TheArpProcessorAnswersForItsRangesAndStandsInForTheRouter) {
    Prepare();
    ASSERT_TRUE(ReplaceFile(quorvane->File("ARPQUORV.INI"),
                            AsBytes("[Common]\nVirt_Router_IP_Address=192.0.2.200\nReal_Router_IP_Address=192.0.2.9\n"
                                    "[AddressGroup]\nIP1=192.0.2.10, 192.0.2.20, +\n")));
    Start();
    Install({{.action = kActionPass}});
    EXPECT_THAT(Diagnose("-r"), HasSubstr("Print ARP Diagnostic ON"));

    outside.Must("ip address add 198.51.100.1/32 dev lo");
    gateway.Must("ip route replace default via 192.0.2.200");
    EXPECT_TRUE(Pings(inside, Ipv4(198, 51, 100, 1)));
    EXPECT_TRUE(quorvane->Agent().WaitForOutput("ARP V>R"));

    const std::string hardware = gateway.Must("ip -brief link show morvi0 | awk '{printf $3}'");
    const auto neighbour = [&](const std::string& address) {
        return outside.Run("ping -c1 -W0.2 " + address + " >/dev/null; ip neighbour show " + address).output;
    };
    EXPECT_TRUE(Eventually([&] { return neighbour("192.0.2.15").find(hardware) != std::string::npos; }));
    EXPECT_THAT(neighbour("192.0.2.30"), testing::Not(HasSubstr("lladdr")));
}

TEST_F(Addressing, ForgedArpRequestsNeitherMisleadTheirVictimNorStarveTheProxy) {
    Prepare();
    ASSERT_TRUE(ReplaceFile(quorvane->File("ARPQUORV.INI"),
                            AsBytes("[Common]\nVirt_Router_IP_Address=192.0.2.200\nReal_Router_IP_Address=192.0.2.250\n"
                                    "[AddressGroup]\nIP1=192.0.2.10, 192.0.2.20, +\n")));
    Start();
    Install({{.action = kActionPass}});
    const MacAddress victim = HardwareOf(outside, "eth0"), card = HardwareOf(gateway, kFilteredCard);
    // In the victim's name, from an address that nobody answers.
    const auto plant = [&](int count) {
        PutOnWire(outside, "eth0", card, Arp(1, victim, Ipv4(127, 0, 0, 1), {}, Ipv4(192, 0, 2, 15)), count);
    };
    // Whether the address itself answers the victim.
    const auto answered = [&](const std::string& address) {
        return outside.Run("arping -q -C1 -c3 -W0.3 -w2 -i eth0 " + address).status == 0;
    };
    const auto always_answered = [&](const std::string& address) {
        return outside.Run("arping -c3 -W0.3 -i eth0 " + address).output.find(" 3 packets received") !=
               std::string::npos;
    };
    for (int round = 0; round < 3; ++round) {
        plant(10);
        EXPECT_TRUE(always_answered("192.0.2.1")) << "round " << round;
    }
    // Nor in its own name, sent to another station: TCP/IP takes no such request, so nothing answers it.
    const MacAddress elsewhere{2, 0, 0, 0, 0, 0x77};
    for (int round = 0; round < 3; ++round) {
        PutOnWire(outside, "eth0", elsewhere, Arp(1, victim, kOutside, {}, Ipv4(192, 0, 2, 15)), 10);
        EXPECT_TRUE(always_answered("192.0.2.1")) << "round " << round;
    }
    plant(1100);
    EXPECT_TRUE(answered("192.0.2.16"));
    EXPECT_TRUE(answered("192.0.2.15"));
    // A station that probes whether an address is free asks from no address, and hears that it is taken.
    EXPECT_TRUE(answered("-0 192.0.2.17"));
}

}  // namespace
}  // namespace quorvane::test
