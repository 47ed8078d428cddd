#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <regex>

#include <gmock/gmock.h>

#include "platform/files.h"
#include "tests/support/driver/packets.h"
#include "tests/support/driver/running_driver.h"
#include "tests/support/driver/wire.h"
#include "tests/support/lab/site.h"
#include "tests/support/lab/traffic.h"

namespace quorvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr size_t kMegabyte = 1024 * 1024;

class DriverOnCard : public ::testing::Test, protected Site {
protected:
    static constexpr AgentRule kInsideToAnywhere{.source = RuleAddresses::Network(Ipv4(10, 0, 0, 0), 0xFFFFFF00),
                                                 .action = kActionPass};

    // What a public server inside needs: the outside may reach one port of it.
    static constexpr AgentRule ToInsidePort(uint16_t protocol, uint16_t port) {
        return {.destination = RuleAddresses::Host(kInside),
                .protocol = protocol,
                .destination_ports = RulePorts::Only(port),
                .action = kActionPass};
    }

    Outcome Morvi(const std::string& arguments) {
        return gateway.Run(Quoted((BinDir() / "MORVI").string()) + " " + arguments);
    }

    RunningDriver& Protect() {
        EXPECT_TRUE(Morvi("install eth1"));
        return driver.emplace(gateway);
    }

    // Puts frames on the outer wire as they stand, but addressed to the gateway's card.
    void SendFromOutside(const std::vector<Bytes>& frames) { SendToGateway(outside, kFilteredCard, frames); }
    void SendFromOutside(const Bytes& frame) { SendFromOutside(std::vector<Bytes>{frame}); }

    void SendToGateway(const Host& host, const std::string& gateway_card, const std::vector<Bytes>& frames) {
        const MacAddress card = HardwareOf(gateway, gateway_card);
        PutOnWire(host, "eth0", card, frames);
    }

    void ShareOneAddress() {
        driver->Load(NatTableImage{.settings = {.pass_untranslated = 1, .port_substitution = 1},
                                   .single_ranges = {{Ipv4(10, 0, 0, 2), Ipv4(10, 0, 0, 254), kGatewayOutside}}});
    }

    // A connection that the inside opens to the outside host: its two ends.
    std::pair<UniqueFd, UniqueFd> OpenSession() const {
        const UniqueFd listener = outside.In([] { return ListenTcp({kAnyAddress, 2222}); });
        UniqueFd session = inside.In([] { return ConnectTcp({kOutside, 2222}, kToPass); });
        if (!session || WaitReadable(listener.Get(), kToPass) != IoResult::Done) return {};
        return {std::move(session), Accept(listener.Get())};
    }

    // What the outside host's card carries, as tcpdump prints it, from when this returns.
    Job WatchOutside(const std::string& filter) const {
        Job capture = outside.Start("exec tcpdump -nlt -Z root --immediate-mode -i eth0 " + Quoted(filter));
        EXPECT_TRUE(capture.WaitForOutput("listening on"));
        return capture;
    }

    std::optional<RunningDriver> driver;
};

class DriverAndOffloads : public DriverOnCard, public ::testing::WithParamInterface<bool> {};

TEST_P(DriverAndOffloads, CarriesWhatTheRulesAllowAndNothingElse) {
    for (const Host* host : {&inside, &gateway, &outside}) host->SetOffloads("eth0", GetParam());
    gateway.SetOffloads(kFilteredCard, GetParam());
    const EchoServer web(outside, 80), shell(inside, 22), agent(gateway, 1500);
    Protect().AddRule(kInsideToAnywhere);

    EXPECT_TRUE(TcpEchoes(inside, {kOutside, 80}, 10 * kMegabyte));
    EXPECT_TRUE(UdpEchoes(inside, {kOutside, 80}, 4000));
    EXPECT_TRUE(Pings(inside, kOutside));
    EXPECT_TRUE(Eventually([&] {
        return driver->CountReports([](const FwEventRecord& record) { return record.type == kDynamicRuleMade; }) == 3;
    }));
    EXPECT_THAT(outside.Must("nstat -asz TcpInCsumErrors") + inside.Must("nstat -asz TcpInCsumErrors"),
                Not(::testing::ContainsRegex("Errors +[1-9]")));

    EXPECT_TRUE(TcpIsDropped(outside, {kInside, 22}));
    EXPECT_TRUE(TcpIsDropped(outside, {kInside, 22}, {kOutside, 1500}));
    EXPECT_TRUE(TcpEchoes(outside, {kGatewayOutside, 1500}, kMegabyte));
}
INSTANTIATE_TEST_SUITE_P(OnAndOff, DriverAndOffloads, ::testing::Bool());

TEST_F(DriverOnCard, DropsTaggedFramesEvenToAnOpenPort) {
    const EchoServer server(inside, 80);
    Protect().AddRule({.action = kActionPass});
    ASSERT_TRUE(Pings(outside, kInside));

    for (const Bytes& tag : {Bytes{0x81, 0, 0, 0}, Bytes{0x88, 0xA8, 0, 0}, Bytes{0x81, 0, 0, 0, 0x81, 0, 0, 0}}) {
        Bytes tagged = Udp({kOutside, 1111}, {kInside, 80});
        tagged.insert(tagged.begin() + 12, tag.begin(), tag.end());
        SendFromOutside(tagged);
    }
    SendFromOutside(Udp({kOutside, 2222}, {kInside, 80}));
    ASSERT_TRUE(Eventually([&] { return !server.Peers().empty(); }));
    EXPECT_THAT(server.Peers(), ElementsAre(Endpoint{kOutside, 2222}));
}

TEST_F(DriverOnCard, OpensNoPortForAnFtpOrPortmapperReplyThatNobodyAskedFor) {
    const EchoServer web(inside, 80), shell(inside, 22);
    Protect().AddRule(
        {.destination = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(80), .action = kActionPass});
    // Twice, the second time after the web server has answered the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SendFromOutside(Tcp({kOutside, 21}, {kInside, 80}, {.data = "227 Entering Passive Mode (192,0,2,9,8,0)\r\n"}));
        SendFromOutside(Udp({kOutside, 111}, {kInside, 80}, PortmapperReply(2049)));
    }
    // The web server's echo of the datagram earns an ICMP error, which the rule lets in as well.
    ASSERT_TRUE(Eventually([&] { return driver->FirewallCounts().inbound.passed >= 4; }));

    for (const uint16_t port : {2048, 2049, 21, 111}) {
        EXPECT_TRUE(TcpIsDropped(outside, {kInside, 22}, {kOutside, port})) << "from port " << port;
    }
    EXPECT_TRUE(TcpEchoes(outside, {kInside, 80}));
}

// A frame from outside that claims an inside source would pass an outward rule, and the way back of its answer
// would then lead in.
TEST_F(DriverOnCard, LetsNoFrameWithAnInsideSourceInFromOutside) {
    constexpr uint32_t kForger = Ipv4(192, 0, 2, 10);
    outside.Must("ip address add 192.0.2.10/24 dev eth0");
    const EchoServer shell(inside, 22);
    const AgentRule web_out{.source = kInsideToAnywhere.source,
                            .protocol = kProtocolTcp,
                            .destination_ports = RulePorts::Only(80),
                            .action = kActionPass};
    const struct {
        AgentRule rule;
        Endpoint from;
    } cases[] = {{web_out, {kForger, 80}},
                 {web_out, {kOutside, 80}},
                 {kInsideToAnywhere, {kForger, 4444}},
                 {kInsideToAnywhere, {kOutside, 4444}}};
    Protect();
    for (const auto& [rule, from] : cases) {
        // The last case's echo may still be closing: its last segments would go out past this case's count.
        ASSERT_TRUE(Eventually([&] {
            return outside.Must("ss -Htn state all exclude listening exclude time-wait dst 10.0.0.5").empty();
        }));
        driver->Must(kIoctlFwClearRules);
        driver->AddRule(rule);
        const FwCounters before = driver->FirewallCounts();
        SendFromOutside(Tcp({kInside, 22}, from));
        ASSERT_TRUE(Eventually([&] { return driver->FirewallCounts().inbound.examined > before.inbound.examined; }));
        EXPECT_TRUE(TcpIsDropped(outside, {kInside, 22}, from)) << "from " << hostadtoa(from.address);
        EXPECT_EQ(driver->FirewallCounts().outbound.examined, before.outbound.examined) << "nothing went back out";
        EXPECT_TRUE(driver->Rules(RuleListType::Dynamic).empty());
        const EchoServer server(outside, from.port);
        EXPECT_TRUE(TcpEchoes(inside, {kOutside, from.port}));
    }
}

// A forged request first makes an answer rule, and the reply to it then opens the data port or the mapped one.
TEST_F(DriverOnCard, OpensNoPortForTheRepliesToAForgedRequest) {
    const EchoServer shell(inside, 22);
    Protect().AddRule(kInsideToAnywhere);
    const Endpoint client{kInside, 40000}, ftp{kOutside, 21}, portmapper{kOutside, 111};
    SendFromOutside({Tcp(client, ftp), Udp(client, portmapper),
                     Tcp(ftp, client, {.data = "227 Entering Passive Mode (192,0,2,9,8,0)\r\n"}),
                     Udp(portmapper, client, PortmapperReply(22))});
    ASSERT_TRUE(Eventually([&] { return driver->FirewallCounts().inbound.examined >= 4; }));
    for (const uint16_t port : {2048, 22}) {
        EXPECT_TRUE(TcpIsDropped(outside, {kInside, 22}, {kOutside, port})) << "from port " << port;
    }
    EXPECT_TRUE(driver->Rules(RuleListType::Dynamic).empty());
}

// The agent's own traffic passes the rules, but not with a forged source: also where the machine's own setting
// makes the kernel's check loose.
TEST_F(DriverOnCard, LetsNoFrameWithAnInsideSourceThroughToTheAgent) {
    gateway.Must("sysctl -qw net.ipv4.conf.all.rp_filter=2");
    Protect();
    const EchoServer agent(gateway, 1501);
    SendFromOutside({Udp({kInside, 5000}, {kGatewayOutside, 1501}), Udp({kOutside, 5001}, {kGatewayOutside, 1501})});
    ASSERT_TRUE(Eventually([&] { return !agent.Peers().empty(); }));
    EXPECT_THAT(agent.Peers(), ElementsAre(Endpoint{kOutside, 5001}));
}

// Where the machine's own setting follows source routes, a frame for the agent's ports would go on to the inside
// host that its route names, past every rule. That host takes it where its own setting does.
TEST_F(DriverOnCard, LetsNoSourceRouteInFromOutside) {
    for (const Host* host : {&gateway, &inside}) host->Must("sysctl -qw net.ipv4.conf.all.accept_source_route=1");
    constexpr uint32_t kForger = Ipv4(192, 0, 2, 10);
    const FwParams agent;
    const EchoServer tcp_service(inside, agent.agent_tcp_port), udp_service(inside, agent.agent_udp_port);
    Protect();
    SendFromOutside(
        {SourceRouted(Tcp({kForger, 4000}, {kInside, agent.agent_tcp_port}, {.flags = kTcpSyn}), kGatewayOutside),
         SourceRouted(Udp({kForger, 4001}, {kInside, agent.agent_udp_port}), kGatewayOutside, kStrictSourceRoute)});
    EXPECT_TRUE(Eventually([&] { return driver->FirewallCounts().inbound.dropped == 2; }));
    EXPECT_FALSE(
        Eventually([&] { return !tcp_service.Peers().empty() || !udp_service.Peers().empty(); }, kToBeRefused));
}

// Also a network cabled after the start.
TEST_F(DriverOnCard, RefusesEveryInsideNetworkAsASourceFromOutside) {
    constexpr uint32_t kSecondNetworkHost = Ipv4(10, 0, 1, 5);
    const EchoServer web(outside, 80);
    Protect().AddRule({.source = RuleAddresses::Network(Ipv4(10, 0, 0, 0), 0xFFFF0000), .action = kActionPass});
    driver->AddRule({.destination = RuleAddresses::Host(kSecondNetworkHost),
                     .destination_ports = RulePorts::Only(80),
                     .action = kActionPass});
    const Host second;
    Cable({second, "eth0", "10.0.1.5/24"}, {gateway, "eth2", "10.0.1.1/24"});
    second.Must("ip route add default via 10.0.1.1");
    const EchoServer shell(inside, 22), second_shell(second, 22), public_web(second, 80);
    EXPECT_TRUE(TcpEchoes(outside, {kSecondNetworkHost, 80}));
    for (const auto& [host, address] :
         {std::pair<const Host*, uint32_t>(&inside, kInside), {&second, kSecondNetworkHost}}) {
        EXPECT_TRUE(TcpEchoes(*host, {kOutside, 80}));
        const FwCounters before = driver->FirewallCounts();
        SendFromOutside(Tcp({address, 22}, {kOutside, 4444}));
        ASSERT_TRUE(Eventually([&] { return driver->FirewallCounts().inbound.dropped > before.inbound.dropped; }));
        EXPECT_TRUE(TcpIsDropped(outside, {address, 22}, {kOutside, 4444})) << hostadtoa(address);
    }
}

// While the inside card is down, its network is routed out of the card like any other, and a forged frame from it
// goes back out. Its answers must not find a way in once the card is up.
TEST_F(DriverOnCard, OpensNoWayInWhileAnInsideCardIsDown) {
    const Endpoint forger{Ipv4(192, 0, 2, 10), 7};
    outside.Must("ip address add 192.0.2.10/24 dev eth0");
    const EchoServer dns(inside, 53);
    gateway.Must("ip route add default via 192.0.2.9");
    Protect().AddRule(kInsideToAnywhere);
    gateway.Must("ip link set eth0 down");
    SendFromOutside(Udp({kInside, 53}, forger));
    ASSERT_TRUE(Eventually([&] { return driver->FirewallCounts().outbound.examined >= 1; }));
    gateway.Must("ip link set eth0 up");
    ASSERT_TRUE(Pings(inside, kOutside)) << "the inside is back";
    EXPECT_FALSE(UdpEchoes(outside, {kInside, 53}, 100, forger, kToBeRefused));
}

// Forged sources fill the rule table with the answers of a public server; the inside's own answers must find room.
TEST_F(DriverOnCard, KeepsAnsweringTheInsideWhileAPublicServerIsFlooded) {
    const EchoServer shell(inside, 22), web(outside, 80);
    Protect().AddRule(
        {.destination = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(22), .action = kActionPass});
    driver->AddRule(kInsideToAnywhere);
    uint16_t port = 1024;
    const auto flood_until_full = [&] {
        for (int burst = 0; burst < 60 && driver->Rules(RuleListType::Dynamic).size() < kMaxFwRules - 2; ++burst) {
            std::vector<Bytes> syns;
            for (int i = 0; i < 100; ++i, ++port) {
                syns.push_back(Tcp({Ipv4(192, 0, 2, 100 + i), port}, {kInside, 22}, {.flags = kTcpSyn}));
            }
            SendFromOutside(syns);
        }
    };
    // A session that the inside opened stays idle through each flood; then its server speaks first.
    const auto [session, served] = OpenSession();
    ASSERT_TRUE(session && served);
    const Bytes greeting = ToBytes(AsBytes("still there"));
    for (int round = 0; round < 3; ++round) {
        flood_until_full();
        ASSERT_EQ(driver->Rules(RuleListType::Dynamic).size(), kMaxFwRules - 2);
        EXPECT_TRUE(TcpEchoes(inside, {kOutside, 80})) << "round " << round;
        Bytes received(greeting.size());
        ASSERT_EQ(SendAll(served.Get(), greeting, kToPass), IoResult::Done);
        ASSERT_EQ(ReceiveExactly(session.Get(), received, kToPass), IoResult::Done) << "round " << round;
    }
    EXPECT_EQ(driver->FirewallCounts().dynamic_rules_not_made, 0);
}

// The outsider can draw frames from the inside: a server's retransmissions once the outsider's calls have pushed out
// the rules of its own connections, and the SYN|ACKs that a server sends again to calls that never complete. Neither
// pushes out the rules of a session that the inside opened and left idle.
TEST_F(DriverOnCard, KeepsAnIdleInsideSessionThroughWhatAFloodDrawsFromTheInside) {
    Protect().AddRule(ToInsidePort(kProtocolTcp, 22));
    driver->AddRule(kInsideToAnywhere);
    // A server that speaks first.
    const UniqueFd shell = inside.In([] { return ListenTcp({kAnyAddress, 22}, 4096); });
    const Wakeup stop;
    const std::jthread greeter([&] {
        std::vector<UniqueFd> callers;
        while (WaitReadable(shell.Get(), kForever, &stop) == IoResult::Done) {
            callers.push_back(Accept(shell.Get()));
            SendAll(callers.back().Get(), Bytes(200), kToPass);
        }
    });
    outside.Must("nft add table ip deaf && nft add chain ip deaf in '{ type filter hook input priority 0; }'");
    const UniqueFd listener = outside.In([] { return ListenTcp({kAnyAddress, 2222}); });

    // The outsider drops what the server sends, so the server sends it again and again.
    const auto through_calls = [&](const std::string& dropped, uint32_t calls, uint32_t frames_out) {
        const UniqueFd session = inside.In([] { return ConnectTcp({kOutside, 2222}, kToPass); });
        ASSERT_TRUE(session);
        ASSERT_EQ(WaitReadable(listener.Get(), kToPass), IoResult::Done);
        const UniqueFd served = Accept(listener.Get());
        outside.Must("nft flush chain ip deaf in && nft add rule ip deaf in ip saddr 10.0.0.5 tcp sport 22 " + dropped +
                     " drop");
        const uint32_t before = driver->FirewallCounts().outbound.passed;
        std::vector<UniqueFd> calling;
        outside.In([&] {
            for (uint32_t call = 0; call < calls; ++call) {
                calling.emplace_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
                const sockaddr_in to{.sin_family = AF_INET, .sin_port = htons(22), .sin_addr = {htonl(kInside)}};
                connect(calling.back().Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to);
            }
        });
        EXPECT_TRUE(Eventually([&] { return driver->FirewallCounts().outbound.passed - before >= frames_out; }));
        const Bytes greeting = ToBytes(AsBytes("still there"));
        Bytes received(greeting.size());
        ASSERT_EQ(SendAll(served.Get(), greeting, kToPass), IoResult::Done);
        EXPECT_EQ(ReceiveExactly(session.Get(), received, kToPass), IoResult::Done) << dropped;
    };
    // Each call's SYN|ACK and greeting, and two tries more; then each SYN|ACK and two tries more.
    through_calls("ip length gt 100", 2600, 4 * 2600);
    through_calls("tcp flags syn", 3 * kMaxFwRules, 3 * 3 * kMaxFwRules);
    stop.Set();
}

// A file server answers each call from a port of its own. Its answers to an outsider's calls, three times the table's,
// push out no rule of a conversation that the inside opened and left idle.
TEST_F(DriverOnCard, KeepsAnIdleInsideConversationThroughAFileServersAnswers) {
    Protect().AddRule(ToInsidePort(kProtocolUdp, 69));
    driver->AddRule(kInsideToAnywhere);
    const UniqueFd files = inside.In([] { return OpenUdp({kAnyAddress, 69}); });
    const Wakeup stop;
    const std::jthread server([&] {
        inside.In([&] {
            Bytes call(64);
            while (WaitReadable(files.Get(), kToPass, &stop) == IoResult::Done) {
                const std::optional<Datagram> got = ReceiveDatagram(files.Get(), call);
                if (got) SendDatagram(OpenUdp().Get(), got->sender, AsBytes("block 1"));
            }
        });
    });
    const UniqueFd peer = outside.In([] { return OpenUdp({kAnyAddress, 5353}); });
    const UniqueFd conversation = inside.In([] { return OpenUdp(); });
    ASSERT_TRUE(SendDatagram(conversation.Get(), {kOutside, 5353}, AsBytes("hello")));
    Bytes received(16);
    ASSERT_EQ(WaitReadable(peer.Get(), kToPass), IoResult::Done);
    const std::optional<Datagram> hello = ReceiveDatagram(peer.Get(), received);
    ASSERT_TRUE(hello);

    const uint32_t before = driver->FirewallCounts().outbound.passed;
    constexpr uint32_t kCalls = 3 * kMaxFwRules;
    // In bursts that the server's socket can hold, each answered before the next.
    for (uint32_t first = 0; first < kCalls; first += 100) {
        std::vector<Bytes> calls;
        for (uint32_t call = first; call < first + 100; ++call) {
            calls.push_back(Udp({kOutside, static_cast<uint16_t>(10000 + call)}, {kInside, 69}));
        }
        SendFromOutside(calls);
        ASSERT_TRUE(Eventually([&] { return driver->FirewallCounts().outbound.passed - before >= first + 100; }));
    }
    ASSERT_TRUE(SendDatagram(peer.Get(), hello->sender, AsBytes("still there")));
    EXPECT_EQ(WaitReadable(conversation.Get(), kToPass), IoResult::Done);
    stop.Set();
}

// The tunnel check looks for the rule of the datagram that an ICMP error quotes; for a later fragment that has no
// ports. A frame of the same ends with ports must not be decided by that look.
TEST_F(DriverOnCard, DecidesAFrameByItsOwnPortsAfterAnErrorAboutAFragment) {
    Protect().AddRule(
        {.source = RuleAddresses::Network(Ipv4(172, 16, 0, 0), 0xFFFF0000), .action = kActionPass | kActionEncrypt});
    driver->AddRule({.protocol = kProtocolTcp, .destination_ports = RulePorts::Only(80), .action = kActionPass});
    driver->AddRule({.protocol = kProtocolIcmp, .action = kActionPass, .answer_rule = 0});
    const Bytes later_fragment = Patched(Ip(kOutside, kInside, kProtocolTcp, Bytes(8)), 14 + 6, {0x00, 0x10});
    SendToGateway(inside, "eth0", {Icmp(kInside, kOutside, kUnreachable, 0, DatagramOf(later_fragment))});
    ASSERT_TRUE(Eventually([&] { return driver->FirewallCounts().outbound.passed == 1; }));
    SendFromOutside(Tcp({kOutside, 0}, {kInside, 0}));
    ASSERT_TRUE(Eventually([&] { return driver->FirewallCounts().inbound.examined == 1; }));
}

// The servers that an inside client visits may answer what they like: here they send back what the client sent.
TEST_F(DriverOnCard, OpensNoPortOfAClientForWhatItsServersAnswer) {
    const EchoServer ftp(outside, 21), portmapper(outside, 111), shell(inside, 22), dns(inside, 53);
    Protect().AddRule(kInsideToAnywhere);
    const std::string passive = "227 Entering Passive Mode (192,0,2,9,8,0)\r\n";
    inside.In([&] {
        const UniqueFd control = ConnectTcp({kOutside, 21}, kToPass);
        Bytes echo(passive.size());
        ASSERT_EQ(SendAll(control.Get(), AsBytes(passive), kToPass), IoResult::Done);
        ASSERT_EQ(ReceiveExactly(control.Get(), echo, kToPass), IoResult::Done);
        const UniqueFd mapping = OpenUdp();
        const std::string reply = PortmapperReply(22);
        ASSERT_TRUE(SendDatagram(mapping.Get(), {kOutside, 111}, AsBytes(reply)));
        ASSERT_EQ(WaitReadable(mapping.Get(), kToPass), IoResult::Done);
    });
    for (const uint16_t port : {2048, 22}) {
        EXPECT_TRUE(TcpIsDropped(outside, {kInside, 22}, {kOutside, port})) << "from port " << port;
    }
    EXPECT_FALSE(UdpEchoes(outside, {kInside, 53}, 100, {kOutside, 22}, kToBeRefused));
    EXPECT_TRUE(TcpEchoes(inside, {kOutside, 21}));
}

// An inside server that echoes what it is sent speaks to the outsider's port 21 as a client would to its server.
TEST_F(DriverOnCard, OpensNoPortForWhatAnInsideServerEchoes) {
    const EchoServer web(inside, 80), shell(inside, 22);
    Protect().AddRule(
        {.destination = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(80), .action = kActionPass});
    const std::string command = "PORT 10,0,0,5,0,22\r\n";
    outside.In([&] {
        const UniqueFd control = ConnectTcp({kInside, 80}, kToPass, nullptr, {kOutside, 21});
        ASSERT_TRUE(control);
        Bytes echo(command.size());
        ASSERT_EQ(SendAll(control.Get(), AsBytes(command), kToPass), IoResult::Done);
        ASSERT_EQ(ReceiveExactly(control.Get(), echo, kToPass), IoResult::Done);
    });
    EXPECT_TRUE(TcpIsDropped(outside, {kInside, 22}, {kOutside, 20}));
    EXPECT_TRUE(TcpEchoes(outside, {kInside, 80}));
}

// An inside FTP server that repeats a command in its reply. The outsider makes its segments short, so that the part of
// the reply that it wrote begins a segment: not a line, which the server began.
TEST_F(DriverOnCard, OpensNoPortForAReplyThatAnInsideServerRepeatsFromTheMiddleOfALine) {
    constexpr size_t kSegment = 100;
    const EchoServer shell(inside, 22);
    const UniqueFd listener = inside.In([] { return ListenTcp({kAnyAddress, 21}); });
    ASSERT_TRUE(listener);
    const std::string said = "500 Unknown command: ";
    const std::jthread server([&] {
        const UniqueFd session =
            WaitReadable(listener.Get(), kToPass) == IoResult::Done ? Accept(listener.Get()) : UniqueFd();
        if (!session || SendAll(session.Get(), AsBytes("220 Ready\r\n"), kToPass) != IoResult::Done) return;
        Bytes line(2 * kSegment);
        while (ReceiveExactly(session.Get(), line, kToPass) == IoResult::Done) {
            const std::string reply = said + std::string(AsText(line));
            if (SendAll(session.Get(), AsBytes(reply), kToPass) != IoResult::Done) return;
        }
    });
    Protect().AddRule(ToInsidePort(kProtocolTcp, 21));
    outside.Must(fmt::format("sysctl -qw net.ipv4.tcp_timestamps=0 && ip route add {}/32 via {} advmss {}",
                             hostadtoa(kInside), hostadtoa(kGatewayOutside), kSegment));
    const std::string passive = "227 Entering Passive Mode (10,0,0,5,0,22)\r\n";
    const std::string command = std::string(kSegment - said.size(), 'x') + passive;
    outside.In([&] {
        const UniqueFd control = ConnectTcp({kInside, 21}, kToPass);
        ASSERT_TRUE(control);
        Bytes banner(11), reply(said.size() + 2 * kSegment);
        ASSERT_EQ(ReceiveExactly(control.Get(), banner, kToPass), IoResult::Done);
        const std::string line = command + std::string(2 * kSegment - command.size(), 'y');
        ASSERT_EQ(SendAll(control.Get(), AsBytes(line), kToPass), IoResult::Done);
        ASSERT_EQ(ReceiveExactly(control.Get(), reply, kToPass), IoResult::Done);
        EXPECT_THAT(std::string(AsText(reply)), HasSubstr(said + std::string(kSegment - said.size(), 'x') + "227"));
    });
    EXPECT_TRUE(TcpIsDropped(outside, {kInside, 22}));
    EXPECT_FALSE(Eventually([&] { return !shell.Peers().empty(); }, kToBeRefused));
}

// After the inside's ping, the outside host may answer it, but not ask the inside anything.
TEST_F(DriverOnCard, LetsInThePingsReplyButNoPing) {
    Protect().AddRule(kInsideToAnywhere);
    EXPECT_TRUE(Pings(inside, kOutside));
    EXPECT_FALSE(Pings(outside, kInside, kToBeRefused));
    EXPECT_TRUE(Pings(inside, kOutside));
}

// The service that a portmapper names answers its client, by UDP and by TCP, whether answer rules make its way back
// or the strategy does; by UDP only to the port that spoke to it.
TEST_F(DriverOnCard, CarriesTheServiceThatAPortmapperNamesToItsClient) {
    constexpr uint16_t kService = 2049;
    const EchoServer portmapper(outside, 111), service(outside, kService), dns(inside, 53);
    AgentRule without_answers = kInsideToAnywhere;
    without_answers.answer_rule = 0;
    const std::vector<AgentRule> strategies[] = {
        {kInsideToAnywhere},
        {without_answers,
         {.source = RuleAddresses::Host(kOutside), .destination = kInsideToAnywhere.source, .action = kActionPass}}};
    Protect();
    for (const std::vector<AgentRule>& strategy : strategies) {
        driver->Must(kIoctlFwClearRules);
        for (const AgentRule& rule : strategy) driver->AddRule(rule);
        const Endpoint client{kInside, 900};
        inside.In([&] {
            const UniqueFd mapping = OpenUdp(client);
            const std::string reply = PortmapperReply(kService);
            ASSERT_TRUE(SendDatagram(mapping.Get(), {kOutside, 111}, AsBytes(reply)));
            ASSERT_EQ(WaitReadable(mapping.Get(), kToPass), IoResult::Done);
        });
        EXPECT_TRUE(UdpEchoes(inside, {kOutside, kService}, 100, client)) << strategy.size();
        EXPECT_TRUE(TcpEchoes(inside, {kOutside, kService}, 1000, client)) << strategy.size();
        // The service's own socket holds its port, so the probe is put on the wire.
        const size_t reached = dns.Peers().size();
        SendFromOutside(Udp({kOutside, kService}, {kInside, 53}));
        EXPECT_EQ(Eventually([&] { return dns.Peers().size() > reached; }, kToBeRefused), strategy.size() > 1)
            << "only a strategy that opens the port lets the service reach it";
    }
}

TEST_F(DriverOnCard, HidesTwoHostsBehindOneAddress) {
    const EchoServer server(outside, 80);
    Protect().AddRule(kInsideToAnywhere);
    ShareOneAddress();

    EXPECT_TRUE(TcpEchoes(inside, {kOutside, 80}, kMegabyte, {kInside, 40000}));
    EXPECT_TRUE(TcpEchoes(inside, {kOutside, 80}, kMegabyte, {kSecondInside, 40000}));
    EXPECT_THAT(server.Peers(), ElementsAre(Endpoint{kGatewayOutside, 40000}, Endpoint{kGatewayOutside, 61184}));
    EXPECT_TRUE(UdpEchoes(inside, {kOutside, 80}, 4000));
    EXPECT_TRUE(Pings(inside, kOutside));
}

TEST_F(DriverOnCard, GivesAHostBehindOneAddressADatagramWhoseFragmentsComeLastFirst) {
    Protect().AddRule({.action = kActionPass});
    ShareOneAddress();
    const UniqueFd socket = inside.In([] { return OpenUdp({kInside, 40000}); });
    ASSERT_TRUE(SendDatagram(socket.Get(), {kOutside, 7}, AsBytes("open")));
    ASSERT_TRUE(Eventually([&] { return driver->NatEvents().port_entries == 1; }));

    const std::string data(4000, 'd');
    std::vector<Bytes> fragments = Fragments(Udp({kOutside, 7}, {kGatewayOutside, 40000}, data, 77), 1480);
    std::ranges::reverse(fragments);
    for (const Bytes& fragment : fragments) SendFromOutside(fragment);
    Bytes received(8000);
    const Received answer = ReceiveSome(socket.Get(), received, kToPass);
    ASSERT_EQ(answer.result, IoResult::Done);
    EXPECT_EQ(std::string(AsText(ByteView(received).first(answer.size))), data);
    std::vector<NatEventType> held;
    for (const NatEventRecord& record : driver->NatEvents().records) held.push_back(record.type);
    // The outside host refuses the opening datagram, and its error may be reported only now.
    std::erase_if(held, [](NatEventType type) {
        return type == NatEventType::DestinationTranslated || type == NatEventType::InboundIcmpError;
    });
    EXPECT_THAT(held, ElementsAre(NatEventType::FragmentHeld, NatEventType::FragmentHeld,
                                  NatEventType::FragmentReleased, NatEventType::FragmentReleased));
}

// Each connection takes a port entry, and 16,384 of them are soon used up; closed ones must make way for new.
TEST_F(DriverOnCard, KeepsConnectingThroughNatLongAfterItsTablesAreFull) {
    constexpr int kConnections = 30000;
    const UniqueFd listener = outside.In([] { return ListenTcp({kAnyAddress, 80}, 1024); });
    Wakeup stop;
    std::atomic<int> untranslated = 0;
    const std::jthread server([&] {
        // It closes first, so that the client's ports do not wait out their time.
        while (WaitReadable(listener.Get(), kForever, &stop) == IoResult::Done) {
            const UniqueFd connection = Accept(listener.Get());
            untranslated += connection && PeerEndpoint(connection.Get())->address != kGatewayOutside;
        }
    });
    Protect().Load(FwParams{.answer_rules = 0, .refuse_when_queue_full = 0});
    driver->AddRule({.action = kActionPass});
    ShareOneAddress();

    const int connected = inside.In([] {
        int count = 0;
        Bytes end(1);
        // Each from a port of its own, so that none finds the entry of an earlier one.
        for (int attempt = 0; attempt < kConnections; ++attempt) {
            const uint16_t port = 20000 + attempt;
            const UniqueFd connection = ConnectTcp({kOutside, 80}, kToPass, nullptr, {kInside, port});
            count += connection && ReceiveSome(connection.Get(), end, kToPass).result == IoResult::Closed;
        }
        return count;
    });
    stop.Set();
    EXPECT_EQ(connected, kConnections);
    EXPECT_EQ(untranslated, 0);
    EXPECT_EQ(driver->NatEvents().port_entries, 16384);
    const std::optional<Bytes> status = ReadFile(fmt::format("/proc/{}/status", driver->Child().Id()));
    ASSERT_TRUE(status);
    std::smatch peak;
    const std::string text(AsText(*status));
    ASSERT_TRUE(std::regex_search(text, peak, std::regex(R"(VmHWM:\s+([0-9]+) kB)")));
    EXPECT_LT(std::stoi(peak[1]), 64 * 1024) << "kB at the peak";
}

// A real server, whose two files of 200000 bytes, "one" and "two", lie in `files`. Active transfers come from port 20.
Job StartFtpServer(const Host& host, const ScratchDir& files) {
    const Bytes contents(200000, 'x');
    EXPECT_TRUE(ReplaceFile(files / "one", contents) && ReplaceFile(files / "two", contents));
    EXPECT_TRUE(
        ReplaceFile(files / "ftp.conf",
                    AsBytes("listen=YES\nanonymous_enable=YES\nno_anon_password=YES\nrun_as_launching_user=YES\n"
                            "seccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\nconnect_from_port_20=YES\n"
                            "xferlog_enable=YES\nlog_ftp_protocol=YES\nvsftpd_log_file=" +
                            (files / "log").string() + "\nanon_root=" + files.Path().string() + "\n")));
    Job server = host.Start("exec vsftpd " + Quoted((files / "ftp.conf").string()));
    EXPECT_TRUE(Eventually([&] { return host.Must("ss -Hltn sport 21").find(":21") != std::string::npos; }));
    return server;
}

// Both files, fetched by a real client in the active mode and then in the passive one.
void ExpectBothKindsOfFtpTransfer(const Host& client, uint32_t server) {
    for (const std::string mode : {"--disable-epsv", "--disable-eprt -P -"}) {
        const std::string url = fmt::format("ftp://{}/", hostadtoa(server));
        const Outcome fetched = client.Run("curl -sS --noproxy '*' -m 30 -w '%{size_download}/%{num_connects} ' " +
                                           mode + " -o /dev/null " + url + "one -o /dev/null " + url + "two");
        EXPECT_THAT(fetched.output, ::testing::MatchesRegex("200000/[12] 200000/[01] ")) << mode;
    }
}

TEST_F(DriverOnCard, CarriesBothKindsOfFtpTransferThroughNat) {
    const ScratchDir files;
    const Job server = StartFtpServer(outside, files);
    AgentRule ftp = kInsideToAnywhere;
    ftp.protocol = kProtocolTcp;
    ftp.destination_ports = RulePorts::Only(21);
    Protect().AddRule(ftp);
    ShareOneAddress();

    ExpectBothKindsOfFtpTransfer(inside, kOutside);
    const std::optional<Bytes> log = ReadFile(files / "log");
    ASSERT_TRUE(log);
    EXPECT_THAT(std::string(AsText(*log)), ::testing::ContainsRegex("PORT 192,0,2,1,[0-9]+,[0-9]+"));
    EXPECT_THAT(outside.Must("nstat -asz TcpInCsumErrors"), Not(::testing::ContainsRegex("Errors +[1-9]")));
}

// The rewritten text is one character longer; the card would refuse the datagram that it becomes.
TEST_F(DriverOnCard, CarriesAFullSizeSegmentThatItsRewriteLengthens) {
    const Job capture = WatchOutside("tcp port 21");
    const UniqueFd listener = outside.In([] { return ListenTcp({kAnyAddress, 21}); });
    Protect().AddRule(kInsideToAnywhere);
    ShareOneAddress();
    const UniqueFd client = inside.In([] { return ConnectTcp({kOutside, 21}, kToPass, nullptr, {kInside, 40001}); });
    ASSERT_TRUE(client);
    ASSERT_EQ(WaitReadable(listener.Get(), kToPass), IoResult::Done);
    const UniqueFd served = Accept(listener.Get());
    ASSERT_TRUE(served);
    int segment_size = 0;
    socklen_t size_length = sizeof segment_size;
    ASSERT_EQ(getsockopt(client.Get(), IPPROTO_TCP, TCP_MAXSEG, &segment_size, &size_length), 0);

    const std::string command = "PORT 10,0,0,5,156,64\r\n", rewritten = "PORT 192,0,2,1,156,64\r\n";
    const std::string filler(static_cast<size_t>(segment_size) - command.size(), 'x');
    ASSERT_EQ(SendAll(client.Get(), AsBytes(command + filler), kToPass), IoResult::Done);
    Bytes received(rewritten.size() + filler.size());
    ASSERT_EQ(ReceiveExactly(served.Get(), received, kToPass), IoResult::Done);
    EXPECT_EQ(AsText(received), rewritten + filler);
    EXPECT_EQ(driver->NatCounts().outbound.failed, 0);
    EXPECT_TRUE(
        capture.WaitForOutput(fmt::format("192.0.2.9.21 > 192.0.2.1.40001: Flags [.], ack {}", received.size() + 1)));
    EXPECT_THAT(capture.Output(), Not(HasSubstr("10.0.0.5")));
}

// Forged sources draw a public server's answers, each of which takes an address pair on its way out; the pairs of
// the inside's own conversations must stay.
TEST_F(DriverOnCard, KeepsTheInsidesConversationsThroughNatWhileAnswersToForgedSourcesFillItsTables) {
    const EchoServer web(inside, 80), far_web(outside, 80);
    Protect().AddRule(ToInsidePort(kProtocolTcp, 80));
    driver->AddRule(kInsideToAnywhere);
    ShareOneAddress();
    gateway.Must("ip route add default via 192.0.2.9");
    const Job capture = WatchOutside("ip");
    const auto [session, served] = OpenSession();
    ASSERT_TRUE(session && served);

    for (int burst = 0; burst < 50; ++burst) {
        std::vector<Bytes> syns;
        for (int i = 0; i < 100; ++i) {
            const int number = burst * 100 + i;
            syns.push_back(Tcp({Ipv4(198, 18, number >> 8, number & 0xFF), 4000}, {kInside, 80}, {.flags = kTcpSyn}));
        }
        SendFromOutside(syns);
    }
    ASSERT_TRUE(Eventually([&] { return driver->NatEvents().address_pairs == 4096; }));
    EXPECT_TRUE(TcpEchoes(inside, {kOutside, 80})) << "a new connection";
    const Bytes greeting = ToBytes(AsBytes("still there"));
    Bytes received(greeting.size());
    ASSERT_EQ(SendAll(served.Get(), greeting, kToPass), IoResult::Done);
    ASSERT_EQ(ReceiveExactly(session.Get(), received, kToPass), IoResult::Done) << "the idle session";
    EXPECT_EQ(received, greeting);
    EXPECT_THAT(capture.Output(), Not(HasSubstr("IP 10.0.0.")));
}

// One outsider opens more connections to a server behind a static address than NAT can keep deltas for, and the
// server's reply on each grows when it is rewritten. The first connection's next command must still arrive.
TEST_F(DriverOnCard, KeepsTheFirstOfManyRewrittenConnectionsInStep) {
    constexpr int kConnections = 4200;
    constexpr uint32_t kServerGlobal = Ipv4(192, 0, 2, 15);
    const std::string reply = "227 Entering Passive Mode (10,0,0,5,8,0)\r\n";
    const std::string rewritten = "227 Entering Passive Mode (192,0,2,15,8,0)\r\n";
    // So many connections would crowd the firewall's own table.
    Protect().Load(FwParams{.answer_rules = 0, .refuse_when_queue_full = 0});
    driver->AddRule({.action = kActionPass});
    NatTableImage image{.settings = {.network_count = 1, .networks = {{{Ipv4(192, 0, 2, 0), 0xFFFFFF00}}}}};
    image.static_table[0][15] = kInside;
    driver->Load(image);
    std::string card = gateway.Must("ip -br link show eth1 | awk '{print $3}'");
    card.erase(card.find_last_not_of('\n') + 1);
    outside.Must("ip neighbour replace 192.0.2.15 lladdr " + card + " dev eth0");

    const UniqueFd listener = inside.In([] { return ListenTcp({kInside, 21}, 4096); });
    std::vector<UniqueFd> served;
    Wakeup stop;
    std::jthread server([&] {
        while (WaitReadable(listener.Get(), kForever, &stop) == IoResult::Done) {
            UniqueFd connection = Accept(listener.Get());
            if (connection && SendAll(connection.Get(), AsBytes(reply), kToPass) == IoResult::Done) {
                served.push_back(std::move(connection));
            }
        }
    });
    std::vector<UniqueFd> clients;
    Bytes received(rewritten.size());
    outside.In([&] {
        for (int number = 0; number < kConnections; ++number) {
            clients.push_back(ConnectTcp({kServerGlobal, 21}, kToPass));
            ASSERT_TRUE(clients.back());
            if (number == 0) {
                ASSERT_EQ(ReceiveExactly(clients.back().Get(), received, kToPass), IoResult::Done);
            }
        }
    });
    EXPECT_EQ(AsText(received), rewritten);
    // Each connection's answer to its SYN, and its reply.
    ASSERT_TRUE(Eventually([&] { return driver->NatCounts().outbound.examined >= 2 * kConnections; }));

    ASSERT_EQ(SendAll(clients.front().Get(), AsBytes("NOOP\r\n"), kToPass), IoResult::Done);
    stop.Set();
    server.join();
    Bytes command(6);
    ASSERT_EQ(ReceiveExactly(served.front().Get(), command, kToPass), IoResult::Done);
    EXPECT_EQ(AsText(command), "NOOP\r\n");
    EXPECT_GT(driver->NatCounts().outbound.failed, 0u) << "the replies that found no room";
}

// An outsider's pings draw answers that may take no lease: neither the free one nor one that a connection holds.
TEST_F(DriverOnCard, LetsNoOutsiderTakeADynamicLeaseByItsPings) {
    Protect().AddRule(kInsideToAnywhere);
    driver->AddRule({.destination = RuleAddresses::Network(Ipv4(10, 0, 0, 0), 0xFFFFFF00),
                     .protocol = kProtocolIcmp,
                     .action = kActionPass});
    const uint32_t leased = Ipv4(198, 51, 100, 10);
    driver->Load(NatTableImage{
        .settings = {.network_count = 1,
                     .ageing = 1,
                     .idle_minutes = 1,
                     .pass_untranslated = 1,
                     .networks = {{{Ipv4(198, 51, 100, 0), 0xFFFFFF00}}}},
        .dynamic_ranges = {{kInside, kInside, 10, 10, 14, 0, 0}, {kSecondInside, kSecondInside, 10, 10, 3, 0, 0}}});
    outside.Must("ip route add 198.51.100.0/24 via 192.0.2.1");
    const Job capture = WatchOutside("ip");
    const EchoServer far_web(outside, 80);

    EXPECT_FALSE(outside.Run("ping -n -c 3 -i 0.2 -W 1 10.0.0.5")) << "the answers may not leave";
    const UniqueFd connection = inside.In([] {
        return ConnectTcp({kOutside, 80}, kToPass, nullptr, {kSecondInside, 40000});
    });
    ASSERT_TRUE(connection);
    EXPECT_FALSE(outside.Run("ping -n -c 3 -i 0.2 -W 1 10.0.0.5")) << "nor take over the lease";
    const Bytes data = ToBytes(AsBytes("the lease is still mine"));
    Bytes echoed(data.size());
    ASSERT_EQ(SendAll(connection.Get(), data, kToPass), IoResult::Done);
    ASSERT_EQ(ReceiveExactly(connection.Get(), echoed, kToPass), IoResult::Done);
    EXPECT_THAT(far_web.Peers(), ElementsAre(Endpoint{leased, 40000}));
    EXPECT_EQ(driver->NatCounts().leases_taken_over, 0);
    EXPECT_THAT(capture.Output(), Not(HasSubstr("IP 10.0.0.")));
}

TEST_F(DriverOnCard, LendsNoHostTheGatewaysOwnAddress) {
    const EchoServer agent(gateway, 1500), far(outside, 7);
    Protect().AddRule(kInsideToAnywhere);
    driver->AddRule({.destination = RuleAddresses::Host(kGatewayOutside), .action = kActionPass});
    driver->Load(NatTableImage{.settings = {.network_count = 1, .networks = {{{Ipv4(192, 0, 2, 0), 0xFFFFFF00}}}},
                               .dynamic_ranges = {{kInside, kInside, 1, 2, 3, 0, 0}}});
    const UniqueFd socket = inside.In([] { return OpenUdp({kInside, 40000}); });
    ASSERT_TRUE(SendDatagram(socket.Get(), {kOutside, 7}, AsBytes("which address?")));
    ASSERT_TRUE(Eventually([&] { return !far.Peers().empty(); }));
    EXPECT_THAT(far.Peers(), ElementsAre(Endpoint{Ipv4(192, 0, 2, 2), 40000}));
    EXPECT_TRUE(TcpEchoes(outside, {kGatewayOutside, 1500}));
}

// A datagram forged to look like one that the host answers, which the firewall turns away, must not stop the host's
// own from taking its lease.
TEST_F(DriverOnCard, LeasesAnAddressToADatagramThatAForgedOneWentBefore) {
    const EchoServer far(outside, 7);
    Protect().AddRule(kInsideToAnywhere);
    const uint32_t leased = Ipv4(198, 51, 100, 10);
    driver->Load(NatTableImage{
        .settings = {.network_count = 1, .pass_untranslated = 1, .networks = {{{Ipv4(198, 51, 100, 0), 0xFFFFFF00}}}},
        .dynamic_ranges = {{kInside, kInside, 10, 10, 3, 0, 0}}});
    outside.Must("ip route add 198.51.100.0/24 via 192.0.2.1");
    const Job capture = WatchOutside("udp");
    SendFromOutside(Udp({kOutside, 7}, {kInside, 40000}, "as if asked"));
    ASSERT_TRUE(capture.WaitForOutput("192.0.2.9.7 > 10.0.0.5.40000"));
    const UniqueFd socket = inside.In([] { return OpenUdp({kInside, 40000}); });
    ASSERT_TRUE(SendDatagram(socket.Get(), {kOutside, 7}, AsBytes("my own question")));
    EXPECT_TRUE(Eventually([&] { return !far.Peers().empty(); }));
    EXPECT_THAT(far.Peers(), ElementsAre(Endpoint{leased, 40000}));
    EXPECT_EQ(driver->NatCounts().outbound.failed, 0);
    EXPECT_THAT(capture.Output(), Not(HasSubstr("IP 10.0.0.5.")));
}

// The quote lies in the first fragment, whose checksum covers the others, or begins there and runs on into them: it
// cannot be rewritten, nor leave as it is.
TEST_F(DriverOnCard, LetsNoFragmentedErrorOutWithTheInsideAddressInItsQuote) {
    Protect().AddRule(kInsideToAnywhere);
    ShareOneAddress();
    const Job capture = WatchOutside("icmp");
    const Bytes about = Udp({kOutside, 7}, {kInside, 40000}, std::string(572, 'q'));
    const Bytes error = Icmp(kInside, kOutside, kUnreachable, 0, ByteView(about).subspan(14, 600));
    size_t failed = 0;
    for (const size_t fragment_size : {size_t{208}, size_t{8}}) {
        const std::vector<Bytes> fragments = Fragments(error, fragment_size);
        SendToGateway(inside, "eth0", fragments);
        failed += fragments.size();
        ASSERT_TRUE(Eventually([&] { return driver->NatCounts().outbound.failed == failed; }));
    }
    ASSERT_TRUE(Pings(inside, kOutside));
    EXPECT_TRUE(capture.WaitForOutput("192.0.2.9 > 192.0.2.1: ICMP echo reply"));
    EXPECT_THAT(capture.Output(), Not(HasSubstr("10.0.0.5")));
}

// Only the control connection is let in: the data connections are the driver's to open.
TEST_F(DriverOnCard, CarriesBothKindsOfFtpTransferToAnOutsideClient) {
    const ScratchDir files;
    const Job server = StartFtpServer(inside, files);
    Protect().AddRule(ToInsidePort(kProtocolTcp, 21));
    ExpectBothKindsOfFtpTransfer(outside, kInside);
}

TEST_F(DriverOnCard, LetsPathMtuDiscoveryThroughNat) {
    const Host far;
    Cable({outside, "eth1", "198.51.100.1/24"}, {far, "eth0", "198.51.100.2/24"});
    EnableRouting(outside);
    outside.Must("ip link set eth1 mtu 1200");
    far.Must("ip route add default via 198.51.100.1");
    gateway.Must("ip route add default via 192.0.2.9");
    const EchoServer server(far, 80);
    Protect().AddRule(kInsideToAnywhere);
    driver->AddRule({.protocol = kProtocolIcmp, .action = kActionPass});
    ShareOneAddress();
    far.Must("ip route change default via 198.51.100.1 mtu 1200 advmss 1460");

    EXPECT_TRUE(TcpEchoes(inside, {Ipv4(198, 51, 100, 2), 80}, kMegabyte));
    EXPECT_THAT(inside.Must("ip route get 198.51.100.2"), HasSubstr("mtu 1200"));
}

TEST_F(DriverOnCard, ResetsAHandshakeThatIsNeverCompleted) {
    const EchoServer server(inside, 80);
    Protect().AddRule({.action = kActionPass});
    driver->Load(HalfOpenSettings{.enabled = 1, .probe_age = 600});
    // Or the outside host would itself reset the answer to a SYN that it never sent.
    outside.Must("nft 'table ip deaf { chain input { type filter hook input priority 0; policy drop; }; }'");
    const auto half_open = [&] { return !inside.Must("ss -Htn state syn-recv").empty(); };

    SendFromOutside(Tcp({kOutside, 1030}, {kInside, 80}, {.flags = kTcpSyn}));
    ASSERT_TRUE(Eventually(half_open));
    driver->Load(HalfOpenSettings{.enabled = 1, .probe_age = 1});
    EXPECT_TRUE(Eventually([&] { return !half_open(); }));
    const auto reports = [&](uint16_t code) {
        return driver->CountReports(
            [code](const FwEventRecord& record) { return record.IsHalfOpenReport() && record.reason == code; });
    };
    EXPECT_TRUE(Eventually([&] { return reports(kHalfOpenReset) == 2; }));
    EXPECT_EQ(reports(kHalfOpenSyn), 1);
}

TEST_F(DriverOnCard, AnswersArpForAStaticGlobalAddress) {
    const EchoServer server(inside, 80);
    Protect().AddRule({.destination = RuleAddresses::Host(kInside), .action = kActionPass});
    driver->Load(ArpDriverConfig{.configured = true, .ranges = {{Ipv4(192, 0, 2, 10), Ipv4(192, 0, 2, 20), true}}});
    NatTableImage image{.settings = {.network_count = 1, .networks = {{{Ipv4(192, 0, 2, 0), 0xFFFFFF00}}}}};
    image.static_table[0][15] = kInside;
    driver->Load(image);

    EXPECT_TRUE(TcpEchoes(outside, {Ipv4(192, 0, 2, 15), 80}));
    EXPECT_THAT(driver->ArpLog().entries,
                ::testing::IsSupersetOf({::testing::Field(&ArpLogEntry::kind, ArpRewrite::RequestAsksForThisMachine),
                                         ::testing::Field(&ArpLogEntry::kind, ArpRewrite::ReplyClaimsAskedAddress)}));
    EXPECT_FALSE(Pings(outside, Ipv4(192, 0, 2, 30), kToBeRefused));
    EXPECT_THAT(outside.Must("ip neighbour show 192.0.2.30"), Not(HasSubstr("lladdr")));
}

TEST_F(DriverOnCard, DivertsAndInjectsTunnelTraffic) {
    const Endpoint partner_host{Ipv4(10, 1, 0, 5), 7};
    gateway.Must("ip route add 10.1.0.0/24 via 192.0.2.9");
    const EchoServer server(inside, 7), agent(gateway, 1501);
    Protect().AddRule({.source = RuleAddresses::Host(partner_host.address), .action = kActionPass | kActionEncrypt});
    ASSERT_TRUE(UdpEchoes(outside, {kGatewayOutside, 1501}));

    SendFromOutside(Udp({partner_host.address, 1111}, {kInside, 7}, "in clear"));
    ASSERT_TRUE(Eventually([&] { return driver->FirewallCounts().inbound.dropped == 1; }));
    Bytes diverted = driver->ExchangeFrames({DatagramOf(Udp(partner_host, {kInside, 7}, "deciphered"))});
    if (diverted.empty()) {
        ASSERT_TRUE(DriverQueueWaiter(DriverQueue::VpnFrames).Wait(kToPass));
        diverted = driver->ExchangeFrames();
    }
    EXPECT_THAT(std::string(AsText(Decoded(DecodeDivertedDatagram, diverted).value().datagram)),
                ::testing::EndsWith("deciphered"));
    EXPECT_THAT(server.Peers(), ElementsAre(partner_host));
}

TEST_F(DriverOnCard, PingsAcrossATunnelOnlyThroughTheAgent) {
    constexpr uint32_t kPartnerHost = Ipv4(10, 1, 0, 5);
    gateway.Must("ip route add 10.1.0.0/24 via 192.0.2.9");
    outside.Must(
        "nft 'table ip wire { chain seen { type filter hook prerouting priority -300; ip daddr 10.1.0.0/24 "
        "counter; }; }'");
    const EchoServer agent(gateway, 1501);
    Protect().AddRule({.source = RuleAddresses::Network(Ipv4(10, 0, 0, 0), 0xFFFFFF00),
                       .destination = RuleAddresses::Network(Ipv4(10, 1, 0, 0), 0xFFFFFF00),
                       .action = kActionPass | kActionEncrypt});
    ASSERT_TRUE(UdpEchoes(outside, {kGatewayOutside, 1501}));

    // The answer to the echo request that the agent was given, as the partner's agent would have deciphered it.
    const auto ping = [&] {
        Job job = inside.Start("exec ping -n -c 1 -W 3 10.1.0.5");
        EXPECT_TRUE(DriverQueueWaiter(DriverQueue::VpnFrames).Wait(kToPass));
        const Bytes diverted = driver->ExchangeFrames();
        ByteReader request(Decoded(DecodeDivertedDatagram, diverted).value().datagram);
        request.Skip(20);
        EXPECT_EQ(request.U8(), kEchoRequest);
        request.Skip(3);
        const uint32_t identity = request.BigU32();
        return std::pair(std::move(job), Icmp(kPartnerHost, kInside, kEchoReply, identity, request.Rest()));
    };

    auto [refused, in_clear] = ping();
    SendFromOutside(in_clear);
    EXPECT_NE(refused.Finish(), 0);
    EXPECT_EQ(driver->FirewallCounts().inbound.dropped, 1);

    auto [answered, deciphered] = ping();
    driver->ExchangeFrames({DatagramOf(deciphered)});
    EXPECT_EQ(answered.Finish(), 0) << answered.Output();
    EXPECT_THAT(outside.Must("nft list chain ip wire seen"), HasSubstr("packets 0 "));
}

TEST_F(DriverOnCard, StaysShutWhileTheDriverIsDead) {
    gateway.Must("ip address add 2001:db8::1/64 dev eth1 nodad");
    outside.Must("ip address add 2001:db8::9/64 dev eth0 nodad");
    const EchoServer server(inside, 80), agent(gateway, 1500);
    Protect().AddRule({.action = kActionPass});
    ASSERT_TRUE(UdpEchoes(outside, {kInside, 80}));

    driver->Child().Signal(SIGKILL);
    driver->Child().Wait(kToPass);
    EXPECT_FALSE(UdpEchoes(outside, {kInside, 80}, 100, {}, kToBeRefused));
    EXPECT_FALSE(UdpEchoes(outside, {kGatewayOutside, 1500}, 100, {}, kToBeRefused));
    EXPECT_FALSE(outside.Run("ping -c1 -W0.4 2001:db8::1"));
    EXPECT_EQ(server.Peers().size() + agent.Peers().size(), 1);

    driver.emplace(gateway).AddRule({.action = kActionPass});
    EXPECT_TRUE(TcpEchoes(outside, {kInside, 80}));
}

TEST_F(DriverOnCard, StaysShutWhenTheMachinesRulesAreFlushedAndIpv6IsSwitchedOn) {
    outside.Must("ip address add 2001:db8::9/64 dev eth0 nodad");
    const EchoServer server(inside, 80), agent(gateway, 1501);
    Protect();
    gateway.Must(
        "nft flush ruleset && echo 0 > /proc/sys/net/ipv6/conf/all/disable_ipv6 && "
        "ip address add 2001:db8::1/64 dev morvi0 nodad");
    ASSERT_TRUE(UdpEchoes(outside, {kGatewayOutside, 1501}));

    EXPECT_FALSE(outside.Run("ping -c1 -W0.4 2001:db8::1"));
    EXPECT_FALSE(UdpEchoes(outside, {kInside, 80}, 100, {}, kToBeRefused));
    EXPECT_EQ(driver->Child().Stop(kToPass), 0);
    EXPECT_FALSE(UdpEchoes(outside, {kInside, 80}, 100, {}, kToBeRefused));
    EXPECT_THAT(server.Peers(), ::testing::IsEmpty());
}

TEST_F(DriverOnCard, KeepsOtherUsersAndASecondDriverOut) {
    Protect();
    EXPECT_THAT(Morvi("").output, HasSubstr("Cannot open the TAP device"));
    EXPECT_THAT(Morvi("release").output, HasSubstr("running"));
    EXPECT_EQ(std::filesystem::status(ControlSocketPath()).permissions(), std::filesystem::perms(0600));

    // Not even when the socket's mode has been opened by mistake.
    std::filesystem::permissions(ControlSocketPath(), std::filesystem::perms::all);
    const UniqueFd socket_file(open(ControlSocketPath().c_str(), O_PATH | O_CLOEXEC));
    std::jthread([&] {
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(syscall(SYS_setresuid, kNobody, kNobody, kNobody), 0);  // the library's would change every thread
        std::optional<ControlClient> client =
            ControlClient::Connect(fmt::format("/proc/self/fd/{}", socket_file.Get()));
        ASSERT_TRUE(client);
        EXPECT_FALSE(client->Call(kIoctlFwClearRules, {}, {}));
    });
    EXPECT_TRUE(driver->Call(kIoctlFwClearRules));
}

class CardSetup : public DriverOnCard {
protected:
    // All of IPv4 in the order that decides between rivals, with the interface's name taken out.
    std::string Ipv4Through(const std::string& card) {
        return gateway.Must("{ ip -4 -o address show " + card + " | grep -o 'inet .* scope [a-z]*'; " +
                            "ip -4 route show table all; ip -4 neighbour show nud permanent; } | " +
                            "sed 's/ linkdown//; s/ nhid [0-9]*//; s/dev " + card + "/dev CARD/'");
    }

    void StartAndStop() { EXPECT_EQ(Protect().Child().Stop(kToPass), 0); }
};

TEST_F(CardSetup, MovesToTheTapAndBackWithEveryRoute) {
    for (const char* command : {
             "link set eth1 mtu 1400",
             "address add 192.0.2.2/24 broadcast + dev eth1",
             "address add 203.0.113.1 peer 203.0.113.2 dev eth1 metric 30",
             "address add 198.51.100.1/24 dev eth1 noprefixroute valid_lft 900 preferred_lft 900",
             "route add 198.51.100.0/24 dev eth1 proto kernel src 198.51.100.1 metric 100",
             "route add default via 10.0.0.5 metric 7",
             "route append default via 192.0.2.9 metric 7",
             "route add 172.15.0.0/16 via 192.0.2.9",
             "route append 172.15.0.0/16 via 10.0.0.5",
             "route add 172.16.0.0/16 tos 0x10 dev eth1 src 192.0.2.2 mtu lock 1300 advmss 1200 initcwnd 20",
             "route add 172.17.0.0/16 via 172.30.0.1 dev eth1 onlink table 900",
             "route add 172.18.0.0/16 nexthop via 10.0.0.5 weight 3 nexthop via 192.0.2.9",
             "route add 172.19.0.0/16 nexthop via 192.0.2.8 nexthop via 172.30.0.1 dev eth1 onlink",
             "route add 172.20.0.0/16 via 10.0.0.5 src 192.0.2.1",
             "route add local 172.21.0.0/16 dev eth1",
             "nexthop add id 5 via 192.0.2.9 dev eth1",
             "route add 172.22.0.0/16 nhid 5",
             "neighbour add 192.0.2.8 lladdr 02:00:00:00:00:08 dev eth1",
             "address add 2001:db8::1/64 dev eth1 nodad",
             "address add 2001:db8:1::1/64 dev eth0 nodad",
             "-6 route add default via 2001:db8::9 src 2001:db8::1 pref high",
             "-6 route add 2001:db8:2::/48 nexthop via 2001:db8::8 nexthop via 2001:db8::9",
             "-6 route add 2001:db8:3::/48 nexthop via 2001:db8::8 nexthop via 2001:db8:1::5",
         }) {
        gateway.Must(std::string("ip ") + command);
    }
    const auto ipv6 = [&] { return gateway.Must("ip -6 route | grep -v ^fe80 | sort"); };
    const std::string before = Ipv4Through("eth1"), ipv6_before = ipv6();
    EXPECT_THAT(Morvi("install eth7").output, HasSubstr("no such interface"));
    EXPECT_THAT(Morvi("").output, HasSubstr("not installed"));

    for (int start = 0; start < 3; ++start) {
        // As after a restart of the machine that has left the card bare, only the registry knows what it had.
        if (start == 2) gateway.Must("ip link delete morvi0");
        StartAndStop();
        // Deleting the TAP took this route of the other card along, with its source address.
        if (start == 2) gateway.Must("ip route replace 172.20.0.0/16 via 10.0.0.5 src 192.0.2.1");
        EXPECT_EQ(Ipv4Through("morvi0"), before) << "start " << start;
        EXPECT_THAT(gateway.Must("ip link show morvi0"), HasSubstr("mtu 1400"));
        EXPECT_THAT(gateway.Must("ip address show eth1; ip -6 address show morvi0"), Not(HasSubstr("inet")));
    }

    EXPECT_EQ(Morvi("release").output, "");
    EXPECT_EQ(Ipv4Through("eth1"), before);
    EXPECT_EQ(ipv6(), ipv6_before);
    EXPECT_THAT(gateway.Must("ip link; nft list ruleset; ip address show eth1"),
                Not(::testing::ContainsRegex("morvi0|quorvane|dynamic")));
    EXPECT_TRUE(Pings(outside, kInside));
}

TEST_F(CardSetup, KeepsARouteWhoseOtherHopIsDownAndOneAddedLater) {
    gateway.Must("ip route add 172.18.0.0/16 nexthop via 10.0.0.5 nexthop via 192.0.2.9 && ip link set eth0 down");
    StartAndStop();
    gateway.Must("ip route add 172.19.0.0/16 via 192.0.2.8");
    EXPECT_EQ(Morvi("release").output, "");
    EXPECT_THAT(gateway.Must("ip route"), ::testing::AllOf(HasSubstr("172.18.0.0/16 via 192.0.2.9 dev eth1"),
                                                           HasSubstr("172.19.0.0/16 via 192.0.2.8 dev eth1")));
}

}  // namespace
}  // namespace quorvane::test
