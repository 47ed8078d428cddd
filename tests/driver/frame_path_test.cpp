#include "driver/core/ftp_address.h"
#include "tests/driver/conversation.h"

namespace quorvane::test {
namespace {

using ::testing::ElementsAre;

constexpr size_t kType = 12, kIp = 14, kTransport = 34;

Bytes Joined(ByteView head, ByteView rest) {
    return ByteWriter().Append(head).Append(rest).Take();
}

Bytes Cut(Bytes frame, size_t length) {
    frame.resize(length);
    return frame;
}

const Bytes kSnapIp{0xAA, 0xAA, 3, 0, 0, 0, 0x08, 0x00};

TEST(FramePath, DropsWhatIsMalformedEvenWhenTheRulesPassAll) {
    LocalDriver driver;
    driver.AddRule(kPassAll);
    const Bytes tcp = Tcp(kServer, kClient);
    const std::map<std::string, Bytes> cases = {
        {"no whole link header", Cut(tcp, 13)},
        {"no whole SNAP header", Cut(Patched(tcp, kType, {0, 40, 0xAA, 0xAA}), 21)},
        {"VLAN tag", Patched(tcp, kType, {0x81, 0x00})},
        {"service VLAN tag", Patched(tcp, kType, {0x88, 0xA8})},
        {"no whole IP header", Cut(tcp, kIp + 19)},
        {"version 6", Patched(tcp, kIp, {0x65})},
        {"header length 16", Patched(tcp, kIp, {0x44})},
        {"total length below the header", Patched(tcp, kIp + 2, {0, 19})},
        {"total length beyond the frame", Patched(tcp, kIp + 2, {0, 41})},
        {"data offset 4", Patched(tcp, kTransport + 12, {0x40})},
        {"data offset beyond the datagram", Patched(tcp, kTransport + 12, {0x60})},
        {"tiny first TCP fragment", Fragments(tcp, 16)[0]},
        {"short UDP", Ip(kOutside, kInside, kProtocolUdp, Bytes(7))},
        {"short ICMP", Ip(kOutside, kInside, kProtocolIcmp, Bytes(7))},
        {"fragment without its first", Fragments(Udp(kServer, kClient, std::string(100, 'x')), 64)[1]},
    };
    for (const auto& [name, frame] : cases) {
        SCOPED_TRACE(name);
        Expect(driver, {In(frame).IsDropped(), Out(frame).IsDropped()});
    }
    Expect(driver, {In(Udp(kServer, kClient, std::string(5100, 'x'))).IsDropped(), In(Cut(tcp, 60)).Passes(),  // padded
                    In(Icmp(kOutside, kInside, kEchoRequest)).Passes()});
}

TEST(FramePath, WithoutFacilitiesPassesOnlyWhatIsNeitherIpNorArp) {
    LocalDriver driver(0);
    driver.Load(ArpDriverConfig{.configured = true});
    const Bytes tcp = Tcp(kServer, kClient);
    Expect(driver,
           {In(tcp).IsDropped(), Out(tcp).IsDropped(), In(Arp(1, kPeerMac, kOutside, {}, kGateway)).IsDropped(),
            In(Patched(tcp, kType, {0x86, 0xDD})).Passes(), Out(Patched(tcp, kType, {0, 40, 0xF0, 0xF0})).Passes()});
}

TEST(FramePath, FindsIpBehindEveryLinkHeader) {
    const Bytes token_ring(14, 0), routed = Joined(Patched(token_ring, 8, {0x80}), Bytes{0x06, 0, 1, 2, 3, 4});
    const std::pair<driver::Medium, Bytes> cases[] = {
        {driver::Medium::Ethernet, Joined(Patched(Bytes(14), kType, {0, 48}), kSnapIp)},
        {driver::Medium::Wan, Patched(Bytes(14), kType, {0x08, 0x00})},
        {driver::Medium::TokenRing, Joined(token_ring, kSnapIp)},
        {driver::Medium::TokenRing, Joined(routed, kSnapIp)},
    };
    for (const auto& [medium, header] : cases) {
        LocalDriver driver(kAllFacilities, 0, medium);
        driver.AddRule(kInsideToAnywhere);
        Expect(driver, {In(Joined(header, DatagramOf(Tcp(kServer, kClient)))).IsDropped(),
                        Out(Joined(header, DatagramOf(Tcp(kClient, kServer)))).Passes(),
                        Out(Cut(header, header.size() - 1)).IsDropped()});
        EXPECT_EQ(driver.FirewallEvents().records.at(0).frame.link_header_length, header.size());
    }
}

TEST(FramePath, LaterFragmentsHaveThePortsOfTheirOwnFirstAndNoHeader) {
    LocalDriver driver;
    driver.AddRule({.destination_ports = RulePorts::Only(80), .action = kActionPass, .answer_rule = 0});
    const std::string data(100, 'x');
    const Frames allowed = Fragments(Tcp(kClient, kServer, {.data = data, .identification = 0}), 64);
    Expect(driver, {Out(allowed[0]).Passes(), Out(allowed[1]).Passes(),
                    Out(Fragments(Udp(kClient, kServer, data, 0), 64)[1]).IsDropped(),
                    Out(Fragments(Tcp(kClient, kServer, {.data = data, .identification = 2048}), 64)[1]).IsDropped()});
    const FwEventRecord later = driver.FirewallEvents().records.at(1);
    EXPECT_EQ(later.frame.destination_port, 80);
    EXPECT_EQ(later.frame.tcp_flags, 0);
    EXPECT_EQ(later.payload, FwEventRecord().payload);
}

// The first fragments that anyone can send from the card must not make others' later ones lose their ports: neither
// those that the firewall turns away nor, for what the inside sends, those that it lets in.
TEST(FramePath, FragmentsFromTheCardTakeNoPortsFromOthersInFlight) {
    LocalDriver driver;
    driver.Load(FwParams{.refuse_when_queue_full = 0});
    driver.AddRule({.destination_ports = RulePorts::Only(80), .action = kActionPass, .answer_rule = 0});
    driver.AddRule({.protocol = kProtocolUdp, .destination_ports = RulePorts::Only(7), .action = kActionPass});
    const std::string data(100, 'x');
    const Frames sent = Fragments(Tcp(kClient, kServer, {.data = data, .identification = 5}), 64);
    const Frames received = Fragments(Udp({kOutside, 9}, {kInside, 7}, data, 6), 64);
    const auto flood = [&](uint16_t port) {
        for (uint32_t id = 0; id < 2048; ++id) {
            driver.In(Fragments(Udp({Ipv4(198, 51, 100, 7), 4000}, {kInside, port}, data, id), 64)[0]);
        }
    };
    Expect(driver, {Out(sent[0]).Passes(), In(received[0]).Passes()});
    flood(9);
    Expect(driver, {In(received[1]).Passes()});
    flood(7);
    Expect(driver, {Out(sent[1]).Passes()});
}

TEST(FramePath, OnlyThisMachinesEndMakesTrafficTheAgents) {
    LocalDriver driver;
    driver.Must(kIoctlFwSetIpsecValue, ByteWriter().U32(kGateway).View());
    driver.Must(kIoctlFwSuspend);
    const Bytes sealed(16);
    Expect(driver,
           {In(Tcp(kServer, {kGateway, 1500})).Passes(), Out(Tcp({kGateway, 1500}, kServer)).Passes(),
            In(Udp(kServer, {kGateway, 1501})).Passes(), In(Udp(kServer, {kGateway, 1500})).IsDropped(),
            In(Tcp({kOutside, 1500}, {kGateway, 22})).IsDropped(), In(Tcp(kServer, {kInside, 1500})).IsDropped(),
            Out(Tcp({kInside, 1500}, kServer)).IsDropped(), Out(Tcp({kGateway, 9}, {kOutside, 1500})).IsDropped(),
            Out(Ip(kGateway, kOutside, kProtocolIpsec, sealed)).Passes(),
            Out(Ip(kInside, kOutside, kProtocolIpsec, sealed)).IsDropped(),
            In(Fragments(Ip(kOutside, kGateway, kProtocolIpsec, sealed), 8)[1]).Passes(),
            In(Ip(kOutside, kInside, kProtocolIpsec, sealed)).IsDropped()});
    driver.Load(FwParams{.agent_tcp_port = 1600});
    Expect(driver, {In(Tcp(kServer, {kGateway, 1500})).IsDropped(), In(Tcp(kServer, {kGateway, 1600})).Passes()});
    EXPECT_EQ(driver.FirewallCounts(), FwCounters());
}

TEST(FramePath, TagsSkipZero) {
    LocalDriver driver;
    for (int i = 0; i < 256; ++i) driver.In(Tcp(kServer, kClient));
    const std::vector<FwEventRecord> records = driver.FirewallEvents().records;
    EXPECT_THAT(std::vector({records.at(254).frame.tag, records.at(255).frame.tag}), ElementsAre(255, 1));
}

TEST(FtpAddress, IsSixNumbersInTheRightDirection) {
    const FrameInfo command{.source_port = 1030, .destination_port = 21, .protocol = kProtocolTcp};
    const FrameInfo reply{.source_port = 21, .destination_port = 1030, .protocol = kProtocolTcp};
    const std::tuple<FrameInfo, std::string_view, bool> cases[] = {
        {command, "port 10,0,0,5,4,1\r\n", true},    {reply, "227 Passive (10,0,0,5,4,1).\r\n", true},
        {reply, "227 =10, 0, 0, 5, 4, 1\r\n", true}, {command, "PORT 10,0,0,256,4,1\r\n", false},
        {command, "PORT 10,0,0,5,4\r\n1\r", false},  {command, "PORT 10.0.0.5,4,1\r\n", false},
        {command, "PORT 10,0,0,5,4,1", false},       {command, "227 (10,0,0,5,4,1)", false},
        {reply, "PORT 10,0,0,5,4,1\r\n", false},     {command, "POR", false},
    };
    for (const auto& [info, text, understood] : cases) {
        const std::optional<driver::FtpAddress> address = driver::ParseFtpAddress(info, AsBytes(text));
        EXPECT_EQ(address.has_value(), understood) << text;
        EXPECT_TRUE(!address || address->announced == Endpoint(kInside, 1025)) << text;
    }
}

}  // namespace
}  // namespace quorvane::test
