#include <functional>
#include <random>

#include "tests/driver/conversation.h"

namespace quorvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr Endpoint kFtpServer{kOutside, 21};
// The handshake of a control connection whose data begin, either way, at the frames' usual sequence number.
constexpr TcpDetails kFtpSyn{.flags = kTcpSyn, .sequence = 999},
    kFtpSynAck{.flags = kTcpSyn | kTcpAck, .sequence = 999};

// The 4th of January 2026 is a Sunday.
std::time_t LocalMoment(int weekday, int hour, int minute, int second = 0) {
    std::tm time{second, minute, hour, 4 + weekday, 0, 126};
    time.tm_isdst = -1;
    return std::mktime(&time);
}

template <typename Records, typename Member>
auto Column(const Records& records, Member member) {
    std::vector<std::decay_t<std::invoke_result_t<Member, typename Records::value_type>>> column;
    for (const auto& record : records) column.push_back(std::invoke(member, record));
    return column;
}

TEST(Firewall, ReportsAFrameByteForByte) {
    LocalDriver driver;
    driver.AddRule({.protocol = kProtocolUdp, .action = kActionPass});
    driver.Wait(2);
    driver.In(Tcp(kServer, kClient, {.flags = kTcpAck | kTcpPsh, .data = "hi"}));
    const Bytes buffer = driver.Must(kIoctlFwReadEvents, FwEventRequest(), FwEventBuffer::kSize);

    ByteWriter expected;
    expected.U16(1).U16(0).U16(0).U16(1).U16(0).U32(kGateway);
    expected.U32(kOutside).U32(kInside).U32(2).U16(80).U16(1030).U16(42).U16(6).U32(2);
    expected.U8(14).U8(20).U8(40).U8(1).U8(0x18).U8(1).Zeros(8).Zeros(2).U16(4).U16(0).U16(4).Append(AsBytes("hi"));
    EXPECT_EQ(buffer, expected.PadTo(30814).Take());
}

TEST(Firewall, HeedsTimeWindowsAndWeekdaysFromItsFirstSecond) {
    const AgentRule nights{.start_time = RuleTime(22, 0), .end_time = RuleTime(6, 0), .action = 1, .days = 0x3E};
    const std::pair<std::time_t, uint16_t> cases[] = {{LocalMoment(1, 23, 59), 0},
                                                      {LocalMoment(5, 6, 0), 0},
                                                      {LocalMoment(1, 12, 0), kReasonTimeWindow},
                                                      {LocalMoment(0, 23, 0), kReasonWeekday}};
    for (const auto& [start, reason] : cases) {
        LocalDriver driver(kAllFacilities, start);
        driver.AddRule(nights);
        EXPECT_EQ(driver.Out(Tcp(kClient, kServer)).empty(), reason != 0);
        EXPECT_EQ(driver.FirewallEvents().records.back().reason, reason);
    }
    LocalDriver driver(kAllFacilities, LocalMoment(1, 6, 0, 59));
    driver.AddRule(nights);
    Expect(driver, {Out(Tcp(kClient, kServer)).Passes()});
    driver.Wait(10);
    Expect(driver, {Out(Tcp(kClient, kServer)).IsDropped(), In(Tcp(kServer, kClient)).IsDropped()});
}

// The driver finds rules by key and remembers its walks. None of that may show.
class PlainWalk {
public:
    explicit PlainWalk(LocalDriver& driver) {
        for (const RuleListType list : {RuleListType::Temporary, RuleListType::Dynamic, RuleListType::Strategy}) {
            std::ranges::copy(driver.Rules(list), std::back_inserter(rules_));
        }
    }

    // The action and the reason.
    std::pair<uint16_t, uint16_t> Decide(const FrameInfo& frame) {
        uint16_t reasons = 0;
        for (FwRuleImage& image : rules_) {
            const uint16_t reason = driver::FirstMismatch(image.record.rule, frame, {});
            image.matched_last_time = reason == 0;
            image.hits += reason == 0;
            if (reason == 0) return {image.record.rule.action, 0};
            reasons |= reason;
        }
        return {kActionIgnore, reasons};
    }

    auto Marks() const {
        return Column(rules_,
                      [](const FwRuleImage& rule) { return std::tuple(rule.id, rule.hits, rule.matched_last_time); });
    }

private:
    std::vector<FwRuleImage> rules_;
};

TEST(Firewall, DecidesAsAPlainWalkOfItsListsWould) {
    std::mt19937 random(1);
    const auto below = [&](unsigned limit) { return static_cast<uint16_t>(random() % limit); };
    const auto end = [&] { return Endpoint{kInside + below(3), static_cast<uint16_t>(19 + below(3))}; };
    // Pings go out, and their replies come in.
    const auto frame = [&](uint8_t icmp_type) {
        const Endpoint from = end(), to = end();
        const std::string passive = fmt::format("227 (10,0,0,{},0,{})", from.address & 0xFF, end().port);
        const Bytes kinds[] = {Tcp(from, to, {.data = passive}), Udp(from, to),
                               Icmp(from.address, to.address, icmp_type)};
        return kinds[below(3)];
    };
    LocalDriver driver;
    for (int round = 0; round < 120; ++round) {
        if (round % 30 == 0) driver.Must(kIoctlFwClearRules);
        const uint32_t places[] = {kIoctlFwAddRule, kIoctlFwInsertRule, kIoctlFwAddTempRule, kIoctlFwAppendTempRule};
        const uint16_t id = driver.AddRule({.source = RuleAddresses::Range(end().address, end().address),
                                            .protocol = static_cast<uint16_t>(below(2) * kProtocolTcp),
                                            .destination_ports = {end().port, end().port},
                                            .action = static_cast<uint16_t>(below(3) != 0 ? 1 : 2)},
                                           places[below(4)]);
        if (below(4) == 0) driver.Call(kIoctlFwRemoveTempRule, ByteWriter().U16(id - below(20)).View(), 2);
        if (below(4) == 0) driver.Must(kIoctlFwSortRules);
        driver.Load(FwParams());
        for (int i = 0; i < 40; ++i) driver.Out(frame(kEchoRequest));
        driver.Wait(10);
        driver.FirewallEvents();

        driver.Load(FwParams{.answer_rules = 0});
        PlainWalk walk(driver);
        for (int i = 0; i < 40; ++i) driver.In(frame(kEchoReply));
        for (const FwEventRecord& record : driver.FirewallEvents().records) {
            ASSERT_EQ(std::pair(record.action, record.reason), walk.Decide(record.frame)) << "round " << round;
        }
        ASSERT_EQ(PlainWalk(driver).Marks(), walk.Marks()) << "round " << round;
    }
}

// The tunnel check walks the list for the datagram that an ICMP error quotes, which has no ports when it is a later
// fragment. A frame of the same ends that has ports must not be decided by that walk.
TEST(Firewall, RemembersAWalkOnlyForFramesThatItFits) {
    LocalDriver driver;
    driver.AddRule(
        {.source = RuleAddresses::Network(Ipv4(172, 16, 0, 0), 0xFFFF0000), .action = kActionPass | kActionEncrypt});
    driver.AddRule({.protocol = kProtocolTcp, .destination_ports = RulePorts::Only(80), .action = kActionPass});
    driver.AddRule({.protocol = kProtocolIcmp, .action = kActionPass, .answer_rule = 0});
    const Bytes later_fragment = Patched(Ip(kOutside, kInside, kProtocolTcp, Bytes(8)), 14 + 6, {0x00, 0x10});
    Expect(driver, {Out(Icmp(kInside, kOutside, kUnreachable, 0, DatagramOf(later_fragment))).Passes(),
                    In(Tcp({kOutside, 0}, {kInside, 0})).IsDropped()});
    EXPECT_EQ(driver.FirewallEvents().records.back().reason, kReasonSource | kReasonDestinationPort | kReasonProtocol);
}

// For frames with and without ports, of every protocol and across the edges of time windows.
TEST(RuleList, RemembersWhatAPlainWalkWouldFind) {
    std::mt19937 random(7);
    const auto below = [&](unsigned limit) { return static_cast<uint16_t>(random() % limit); };
    const uint16_t protocols[] = {0, kProtocolIcmp, kProtocolTcp, kProtocolUdp, kProtocolIpsec};
    const uint16_t times[] = {RuleTime(0, 0), RuleTime(5, 59), RuleTime(6, 0), RuleTime(22, 0), RuleTime(23, 59)};
    driver::RuleList list;
    for (uint16_t id = 1; id <= 40; ++id) {
        const uint16_t port = below(4);
        driver::RuleEntry entry{.id = id};
        entry.record.rule = {.source = RuleAddresses::Range(kInside, kInside + below(2)),
                             .protocol = protocols[below(4)],
                             .source_ports = below(2) != 0 ? RulePorts{} : RulePorts{port, port},
                             .destination_ports = {port, static_cast<uint16_t>(port + below(2))},
                             .start_time = times[below(5)],
                             .end_time = times[below(5)],
                             .action = kActionPass,
                             .days = static_cast<uint16_t>(below(2) != 0 ? kEveryDay : 0x3E)};
        list.Add(entry, driver::ListEnd::Tail);
    }
    for (int frame = 0; frame < 20000; ++frame) {
        // The walk reads neither the way nor the flags of a frame, so the memo may leave them out of its key.
        FrameInfo info{.source = kInside + below(3),
                       .destination = kOutside,
                       .source_port = below(4),
                       .destination_port = below(5),
                       .protocol = protocols[1 + below(4)],
                       .direction = static_cast<Direction>(1 + below(3)),
                       .flags = static_cast<uint8_t>(below(2) != 0 ? kFramePortsValid : 0),
                       .tcp_flags = static_cast<uint8_t>(below(0x40))};
        if (frame % 5000 == 4999) list.SortByHits();
        const driver::TimeOfDay now{static_cast<uint16_t>(times[below(5)] + below(2)), static_cast<uint8_t>(below(7))};
        const driver::RuleMatch remembered = list.Search(info, now), walked = list.Walk(info, now);
        ASSERT_EQ(std::pair(remembered.entry, remembered.reasons), std::pair(walked.entry, walked.reasons))
            << "frame " << frame;
        // Sorted by its hits, the list is walked in another order.
        if (walked.entry != nullptr) ++walked.entry->hits;
    }
}

// An answer rule may match an outbound frame first that an encrypt rule above its parent sends into the tunnel.
TEST(Firewall, CountsTheHitForTheRuleThatDecides) {
    LocalDriver driver;
    const uint16_t encrypting = driver.AddRule({.source = RuleAddresses::Host(kInside),
                                                .destination = RuleAddresses::Host(kOutside),
                                                .action = kActionPass | kActionEncrypt});
    driver.AddRule({.destination = RuleAddresses::Host(kInside), .action = kActionPass});
    Expect(driver, {In(Tcp(kServer, kClient)).Passes()});
    ASSERT_THAT(driver.Out(Tcp(kClient, kServer)), IsEmpty()) << "taken into the tunnel";
    const auto marks = [&](RuleListType list) {
        return Column(driver.Rules(list),
                      [](const FwRuleImage& rule) { return std::tuple(rule.id, rule.hits, rule.matched_last_time); });
    };
    EXPECT_THAT(marks(RuleListType::Strategy), ElementsAre(std::tuple(encrypting, 1, true), std::tuple(2, 1, true)));
    // The encrypt rule's answer rule, and the answer rule that it overrode.
    EXPECT_THAT(marks(RuleListType::Dynamic), ElementsAre(std::tuple(4, 0, false), std::tuple(3, 0, false)));
}

TEST(Firewall, KeepsItsListsInOrder) {
    LocalDriver driver;
    const auto port_rule = [](uint16_t port) { return AgentRule{.destination_ports = {port, 0}, .action = 4}; };
    const auto ids = [&](RuleListType list) { return Column(driver.Rules(list), &FwRuleImage::id); };
    driver.AddRule(port_rule(1));
    driver.AddRule(port_rule(2));
    driver.AddRule(port_rule(3), kIoctlFwInsertRule);
    driver.AddRule(port_rule(4), kIoctlFwAppendTempRule);
    driver.AddRule(port_rule(5), kIoctlFwAddTempRule);
    EXPECT_THAT(ids(RuleListType::Strategy), ElementsAre(3, 1, 2));
    EXPECT_THAT(ids(RuleListType::Temporary), ElementsAre(5, 4));

    for (const uint16_t port : {2, 2, 1, 4}) driver.In(Tcp(kServer, {kInside, port}));
    driver.Must(kIoctlFwSortRules);
    EXPECT_THAT(ids(RuleListType::Strategy), ElementsAre(2, 1, 3));
    EXPECT_THAT(ids(RuleListType::Temporary), ElementsAre(4, 5));

    driver.Must(kIoctlFwClearRules);
    EXPECT_EQ(driver.AddRule(kPassAll), 1);
    uint16_t id = 0;
    for (int i = 0; i < 0xFFFF; ++i) {
        id = driver.AddRule(kPassAll, kIoctlFwAddTempRule);
        driver.Must(kIoctlFwRemoveTempRule, ByteWriter().U16(id).View(), 2);
    }
    EXPECT_EQ(id, 2) << "after a full turn, neither 0 nor the id in use";
}

TEST(Firewall, DropsSpoofedFramesBeforeAnyRule) {
    LocalDriver driver;
    driver.AddRule(kPassAll);
    driver.Load(FwParams{.anti_spoofing = 1});
    const Bytes network = Encoded(EncodeIpNetwork, {Ipv4(10, 0, 0, 255), 0xFFFFFF00});
    for (size_t i = 0; i < kMaxSpoofingNetworks; ++i) driver.Must(kIoctlFwAddNetwork, network);
    EXPECT_FALSE(driver.Call(kIoctlFwAddNetwork, network));
    Expect(driver, {In(Tcp(kServer, kClient)).Passes(), In(Tcp({kNeighbour, 80}, kClient)).IsDropped()});
    EXPECT_EQ(driver.FirewallEvents().records.back().reason, kReasonSpoofed);
    driver.Must(kIoctlFwClearNetworks);
    Expect(driver, {In(Tcp({kNeighbour, 80}, kClient)).Passes()});
}

TEST(Firewall, TakesFromTheCardOnlySourcesThatItRoutesThere) {
    LocalDriver driver;
    driver.AddRule(kPassAll);
    driver::HostAddresses host{.hardware = kGatewayMac, .on_card = kGateway, .all = {kGateway, Ipv4(10, 0, 0, 1)}};
    host.routes = {{kGateway, 0xFFFFFFFF, false},
                   {Ipv4(192, 0, 2, 255), 0xFFFFFFFF, false},
                   {Ipv4(10, 0, 0, 0), 0xFFFFFF00, false},
                   {Ipv4(192, 0, 2, 0), 0xFFFFFF00, true}};
    driver.SetHostAddresses(host);
    const uint32_t far = Ipv4(198, 51, 100, 7);
    Expect(driver,
           {In(Tcp(kServer, kClient)).Passes(), Out(Tcp(kClient, kServer)).Passes(),
            In(Udp({kAnyAddress, 68}, {0xFFFFFFFF, 67})).Passes(), In(Tcp({kInside, 22}, kServer)).IsDropped(),
            In(Tcp({kGateway, 22}, kServer)).IsDropped(), In(Udp({Ipv4(192, 0, 2, 255), 9}, kClient)).IsDropped(),
            In(Tcp({far, 80}, kClient)).IsDropped(), In(Udp({kAnyAddress, 68}, kClient)).IsDropped()});
    const std::vector<FwEventRecord> records = driver.FirewallEvents().records;
    EXPECT_THAT(Column(records, &FwEventRecord::reason),
                ElementsAre(0, 0, 0, kReasonSpoofed, kReasonSpoofed, kReasonSpoofed, kReasonSpoofed, kReasonSpoofed));
    EXPECT_EQ(driver.FirewallCounts().inbound, FwCounters::Frames(7, 2, 0, 5));
    EXPECT_THAT(driver.Rules(RuleListType::Dynamic), IsEmpty());

    // A route that changes is followed.
    host.routes->push_back({kAnyAddress, 0, true});
    driver.SetHostAddresses(host);
    Expect(driver, {In(Tcp({far, 80}, kClient)).Passes(), In(Tcp({kInside, 22}, kServer)).IsDropped()});

    // The agent's own port, which no rule closes, is no way round it either.
    const Endpoint agent{kGateway, FwParams{}.agent_udp_port};
    Expect(driver, {In(Udp({kInside, 5000}, agent)).IsDropped(), In(Udp({far, 5000}, agent)).Passes()});
    EXPECT_EQ(driver.FirewallEvents().records.back().reason, kReasonSpoofed);
}

// The machine may follow a source route on, to a host behind it that the rules never see the frame reach. Not even
// the agent's own ports, which no rule closes, let one in.
TEST(Firewall, RefusesSourceRoutedFramesFromTheCard) {
    LocalDriver driver;
    driver.AddRule(kPassAll);
    const TcpDetails syn{.flags = kTcpSyn};
    const Endpoint forger{Ipv4(192, 0, 2, 10), 4000};
    Expect(driver, {In(SourceRouted(Tcp(forger, {kInside, 1500}, syn), kGateway)).IsDropped(),
                    In(SourceRouted(Udp(forger, {kInside, 1501}), kGateway, kStrictSourceRoute)).IsDropped(),
                    In(SourceRouted(Tcp(forger, {kInside, 80}, syn), kGateway)).IsDropped(),
                    In(Tcp(forger, {kGateway, 1500}, syn)).Passes(),
                    Out(SourceRouted(Tcp(kClient, kServer), kGateway)).Passes()});
    const std::vector<FwEventRecord> records = driver.FirewallEvents().records;
    EXPECT_THAT(Column(records, &FwEventRecord::reason),
                ElementsAre(kReasonSpoofed, kReasonSpoofed, kReasonSpoofed, 0));
    EXPECT_EQ(driver.FirewallCounts().inbound, FwCounters::Frames(3, 0, 0, 3));
    EXPECT_THAT(driver.Rules(RuleListType::Dynamic), IsEmpty());
}

// While an inside card is down its network is routed out of the card, so a frame forged with an inside source
// comes in and goes back out; the way back for its answers would lead in once the card is up.
TEST(Firewall, EndsTheWayBackToAnAddressThatTheRoutesBringInside) {
    LocalDriver driver;
    driver.AddRule(kInsideToAnywhere);
    driver::HostAddresses host{.hardware = kGatewayMac, .on_card = kGateway, .all = {kGateway, Ipv4(10, 0, 0, 1)}};
    host.routes = {{kGateway, 0xFFFFFFFF, false}, {Ipv4(10, 0, 0, 1), 0xFFFFFFFF, false}, {kAnyAddress, 0, true}};
    driver.SetHostAddresses(host);
    const Endpoint forger{Ipv4(192, 0, 2, 10), 7}, gateway_inside{Ipv4(10, 0, 0, 1), 5000};
    Expect(driver, {In(Udp(kClient, forger)).Passes(), Out(Udp(kClient, forger)).Passes(),
                    Out(Udp(gateway_inside, forger)).Passes()});

    host.routes->insert(host.routes->end() - 1, {Ipv4(10, 0, 0, 0), 0xFFFFFF00, false});
    driver.SetHostAddresses(host);
    Expect(driver, {In(Udp(forger, kClient)).IsDropped(), In(Udp(forger, gateway_inside)).Passes()});
}

TEST(Firewall, RefusesFramesWhileNobodyReadsItsEvents) {
    LocalDriver driver;
    driver.AddRule(kPassAll);
    const Bytes frame = Tcp(kServer, kClient);
    for (int i = 0; i < 280; ++i) ASSERT_THAT(driver.In(frame), SizeIs(1));
    EXPECT_TRUE(driver.ReadyForFrame()) << "there is no agent to wait for";
    Expect(driver, {In(frame).IsDropped()});
    EXPECT_EQ(driver.FirewallCounts().inbound, FwCounters::Frames(281, 280, 1, 0));

    EXPECT_THAT(driver.FirewallEvents(1).records, SizeIs(1));
    EXPECT_FALSE(driver.ReadyForFrame());
    driver.Time().Advance(driver::AgentPace::kLongestWait);
    EXPECT_TRUE(driver.ReadyForFrame()) << "the agent has stopped reading";

    driver.Load(FwParams{.refuse_when_queue_full = 0});
    Expect(driver, {In(frame).Passes(), In(frame).Passes()});
    EXPECT_EQ(driver.FirewallEvents().records.front().frame.tag, 2);
}

TEST(DynamicRules, OpenTheWayBackUntilItIsIdle) {
    LocalDriver driver;
    driver.AddRule(kInsideToAnywhere);
    Expect(driver, {Out(Tcp(kClient, kServer)).Passes(), Out(Tcp(kClient, kServer)).Passes(),
                    In(Tcp(kServer, {kInside, 1031})).IsDropped(), In(Udp(kServer, kClient)).IsDropped(),
                    Out(Icmp(kInside, kOutside, kEchoReply)).Passes(), In(Icmp(kOutside, kInside, 0)).IsDropped(),
                    Out(Udp(kClient, {Ipv4(11, 255, 255, 255), 7})).Passes()});
    const FwEventBuffer events = driver.FirewallEvents();
    EXPECT_EQ(events.dynamic_rules, 1);
    EXPECT_TRUE(events.records[0].IsRuleReport() && events.records[1].IsFrame());
    EXPECT_EQ(std::pair(events.records[0].type, events.records[0].rule_id), std::pair(kDynamicRuleMade, uint16_t{2}));

    driver.Wait(69);
    Expect(driver, {In(Tcp(kServer, kClient)).Passes()});
    driver.Wait(70);
    EXPECT_EQ(driver.FirewallEvents().dynamic_rules, 1);
    driver.Wait(10);
    const FrameInfo expired{kOutside, kInside, 0, 80, 1030, 0, kProtocolTcp, Direction::Outbound};
    EXPECT_THAT(driver.FirewallEvents().records,
                ElementsAre(FwEventRecord{expired, kDynamicRuleExpired, 0, kActionPass}));
    Expect(driver, {In(Tcp(kServer, kClient)).IsDropped()});
}

// Each admits only the traffic that it was made for: the frames that go its way, and of answers no request.
TEST(DynamicRules, AdmitOneWayOnly) {
    LocalDriver driver;
    driver.AddRule({.source = RuleAddresses::Host(kInside), .action = kActionPass});
    const TcpDetails syn{.flags = kTcpSyn};
    const Endpoint shell{kInside, 22}, portmapper{kOutside, 111};
    Expect(driver,
           {Out(Tcp(kClient, kServer, syn)).Passes(), In(Tcp(kServer, kClient, syn)).IsDropped(),
            Out(Tcp(kServer, kClient)).IsDropped(), In(Tcp(kServer, kClient)).Passes(),
            // The server's answers after a "227", and those after a portmapper's reply.
            Out(Tcp(kClient, kFtpServer, kFtpSyn)).Passes(), In(Tcp(kFtpServer, kClient, kFtpSynAck)).Passes(),
            In(Tcp(kFtpServer, kClient, {.data = "227 (192,0,2,9,8,0)\r\n"})).Passes(),
            In(Tcp({kOutside, 2048}, shell, syn)).IsDropped(), Out(Tcp({kOutside, 2048}, shell)).IsDropped(),
            Out(Tcp(shell, {kOutside, 2048}, syn)).Passes(), In(Tcp({kOutside, 2048}, shell)).Passes(),
            Out(Udp(kClient, portmapper)).Passes(), In(Udp(portmapper, kClient, PortmapperReply(2049))).Passes(),
            In(Tcp({kOutside, 2049}, shell, syn)).IsDropped(), In(Tcp({kOutside, 2049}, shell)).Passes(),
            // After a "PORT" the server opens the data connection, and the client answers.
            Out(Tcp(kClient, kFtpServer, {.data = "PORT 10,0,0,5,4,1\r\n"})).Passes(),
            In(Tcp({kOutside, 20}, {kInside, 1025}, syn)).Passes(),
            Out(Tcp({kOutside, 20}, {kInside, 1025}, syn)).IsDropped()});

    // The client of a public server.
    LocalDriver server_side;
    server_side.AddRule(
        {.destination = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(21), .action = kActionPass});
    const Endpoint client_data{kOutside, 1025}, server_data{kInside, 20};
    Expect(server_side, {In(Tcp({kOutside, 1030}, {kInside, 21}, kFtpSyn)).Passes(),
                         In(Tcp({kOutside, 1030}, {kInside, 21}, {.data = "PORT 192,0,2,9,4,1\r\n"})).Passes(),
                         In(Tcp(client_data, server_data, syn)).IsDropped(),
                         Out(Tcp(server_data, client_data, syn)).Passes(), In(Tcp(client_data, server_data)).Passes()});
}

TEST(DynamicRules, GoWithTheirTemporaryRuleAndShareThePool) {
    LocalDriver driver;
    driver.Load(FwParams{.refuse_when_queue_full = 0});
    const Bytes id = ByteWriter().U16(driver.AddRule(kInsideToAnywhere, kIoctlFwAddTempRule)).Take();
    for (uint16_t port = 1; port <= 2000; ++port) {
        ASSERT_THAT(driver.Out(Tcp({kInside, port}, kServer)), SizeIs(1));
        if (port == 1000) Expect(driver, {In(Tcp(kServer, {kInside, 1})).Passes()});
    }
    // The rule idle longest made way for the last.
    EXPECT_EQ(driver.FirewallCounts().dynamic_rules_not_made, 0);
    EXPECT_THAT(driver.Rules(RuleListType::Dynamic), SizeIs(1999));
    Expect(driver, {In(Tcp(kServer, {kInside, 2})).IsDropped(), In(Tcp(kServer, {kInside, 1})).Passes(),
                    In(Tcp(kServer, {kInside, 2000})).Passes()});

    // So does it for a temporary or a strategy rule, and is reported expired.
    driver.FirewallEvents();
    const AgentRule block{.source = RuleAddresses::Host(kOutside), .protocol = kProtocolUdp, .action = kActionIgnore};
    driver.AddRule(block, kIoctlFwAddTempRule);
    driver.AddRule(block);
    const auto expired = [](uint16_t port) {
        return FwEventRecord{{kOutside, kInside, 0, 80, port, 0, kProtocolTcp, Direction::Outbound},
                             kDynamicRuleExpired,
                             0,
                             kActionPass};
    };
    EXPECT_THAT(driver.FirewallEvents().records, ElementsAre(expired(3), expired(4)));
    Expect(driver, {In(Tcp(kServer, {kInside, 4})).IsDropped(), In(Tcp(kServer, {kInside, 5})).Passes()});

    EXPECT_EQ(driver.Call(kIoctlFwRemoveTempRule, id, 2), id);
    EXPECT_THAT(driver.Rules(RuleListType::Dynamic), IsEmpty());
    EXPECT_FALSE(driver.Call(kIoctlFwRemoveTempRule, id, 2));

    // Loaded rules never make way.
    for (size_t rule = 2; rule < kMaxFwRules; ++rule) driver.AddRule(kInsideToAnywhere);
    Expect(driver, {Out(Tcp(kClient, kServer)).Passes()});
    EXPECT_EQ(driver.FirewallCounts().dynamic_rules_not_made, 1);
    EXPECT_THROW(driver.AddRule(block, kIoctlFwAddTempRule), std::runtime_error);
}

// A public server draws answer rules for any source that an outsider forges; they take only each other's room.
TEST(DynamicRules, LeaveTheInsidesOwnToAFloodFromTheCard) {
    LocalDriver driver;
    driver.Load(FwParams{.refuse_when_queue_full = 0});
    driver.AddRule(kInsideToAnywhere);
    const Endpoint shell{kInside, 22};
    driver.AddRule({.destination = RuleAddresses::Host(kInside),
                    .protocol = kProtocolTcp,
                    .destination_ports = RulePorts::Only(22),
                    .action = kActionPass});
    const TcpDetails syn{.flags = kTcpSyn};
    Expect(driver, {Out(Tcp(kClient, kServer, syn)).Passes()});
    const auto forged = [](uint32_t number) { return Endpoint{Ipv4(198, 18, 0, 0) + number, 40000}; };
    for (uint32_t number = 0; number < 2100; ++number) {
        ASSERT_THAT(driver.In(Tcp(forged(number), shell, syn)), SizeIs(1));
    }
    EXPECT_EQ(driver.FirewallCounts().dynamic_rules_not_made, 0);
    EXPECT_THAT(driver.Rules(RuleListType::Dynamic), SizeIs(kMaxFwRules - 2));
    Expect(driver, {In(Tcp(kServer, kClient)).Passes()});
    // The inside's own new connection takes a flood's rule, not the room of another of its own.
    Expect(driver, {Out(Tcp({kInside, 1031}, kServer, syn)).Passes(), In(Tcp(kServer, {kInside, 1031})).Passes(),
                    In(Tcp(kServer, kClient)).Passes()});
}

// The outsider can make the inside send frames of its own: its servers' SYN|ACKs, their retransmissions after a
// flood has pushed out the answer rule, their replies. Those frames take only the flood's room, too.
TEST(DynamicRules, LeaveTheInsidesOwnToWhatAFloodMakesTheInsideSend) {
    const Endpoint shell{kInside, 22}, name_server{kInside, 53}, file_server{kInside, 69};
    const auto forged = [](uint32_t number) { return Endpoint{Ipv4(198, 18, 0, 1), uint16_t(1024 + number)}; };
    // The server's rule, its callers' frames and its answers; the inside's own conversation.
    struct Case {
        const char* name;
        uint16_t protocol;
        Endpoint server;
        std::function<Bytes(Endpoint)> call, answer;
        Bytes opening, answered;
    };
    const Case cases[] = {
        {"SYN|ACK", kProtocolTcp, shell, [&](Endpoint from) { return Tcp(from, shell, {.flags = kTcpSyn}); },
         [&](Endpoint to) { return Tcp(shell, to, {.flags = kTcpSyn | kTcpAck}); },
         Tcp(kClient, {kOutside, 2222}, {.flags = kTcpSyn}), Tcp({kOutside, 2222}, kClient)},
        {"data", kProtocolTcp, shell, [&](Endpoint from) { return Tcp(from, shell); },
         [&](Endpoint to) { return Tcp(shell, to, {.data = "again"}); },
         Tcp(kClient, {kOutside, 2222}, {.flags = kTcpSyn}), Tcp({kOutside, 2222}, kClient)},
        {"datagram", kProtocolUdp, name_server, [&](Endpoint from) { return Udp(from, name_server); },
         [&](Endpoint to) { return Udp(name_server, to); }, Udp(kClient, {kOutside, 53}), Udp({kOutside, 53}, kClient)},
        {"datagram from another port", kProtocolUdp, file_server, [&](Endpoint from) { return Udp(from, file_server); },
         [&](Endpoint to) {
             return Udp({kInside, 50000}, to);
         },
         Udp(kClient, {kOutside, 53}), Udp({kOutside, 53}, kClient)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LocalDriver driver;
        driver.Load(FwParams{.refuse_when_queue_full = 0});
        driver.AddRule(kInsideToAnywhere);
        driver.AddRule({.destination = RuleAddresses::Host(kInside),
                        .protocol = test.protocol,
                        .destination_ports = RulePorts::Only(test.server.port),
                        .action = kActionPass});
        Expect(driver, {Out(test.opening).Passes()});
        // The answers leave after the flood has pushed out the rules that their calls made.
        for (uint32_t number = 0; number < 2 * kMaxFwRules; ++number) driver.In(test.call(forged(number)));
        for (uint32_t number = 0; number < kMaxFwRules; ++number) driver.Out(test.answer(forged(number)));
        EXPECT_EQ(driver.FirewallCounts().dynamic_rules_not_made, 0);
        Expect(driver, {In(test.answered).Passes()});
    }
}

// A name server's answer to one question of the inside's makes the next question, from another port, no answer.
TEST(DynamicRules, LeaveTheInsidesNextQuestionToAServerThatAnsweredToAFlood) {
    LocalDriver driver;
    driver.Load(FwParams{.refuse_when_queue_full = 0});
    driver.AddRule(kInsideToAnywhere);
    driver.AddRule({.destination = RuleAddresses::Host(kInside),
                    .protocol = kProtocolUdp,
                    .destination_ports = RulePorts::Only(69),
                    .action = kActionPass});
    const Endpoint name_server{kOutside, 53}, next{kInside, 1031};
    Expect(driver, {Out(Udp(kClient, name_server)).Passes(), In(Udp(name_server, kClient)).Passes(),
                    Out(Udp(next, name_server)).Passes()});
    for (uint32_t number = 0; number < 2 * kMaxFwRules; ++number) {
        driver.In(Udp({Ipv4(198, 18, 0, 1), uint16_t(1024 + number)}, {kInside, 69}));
    }
    Expect(driver, {In(Udp(name_server, next)).Passes()});
}

TEST(DynamicRules, FollowAnFtpSession) {
    LocalDriver driver;
    driver.AddRule({.source = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(21), .action = 1});
    const Step active = Out(Tcp(kClient, kFtpServer, {.data = "PORT 10,0,0,5,4,1\r\n"})).Passes();
    const Step transfer = In(Tcp({kOutside, 20}, {kInside, 1025})).Passes();
    Expect(driver,
           {Out(Tcp(kClient, kFtpServer, kFtpSyn)).Passes(), active, active, transfer,
            Out(Tcp({kInside, 1025}, {kOutside, 20})).Passes(), In(Tcp({kOutside, 19}, {kInside, 1025})).IsDropped(),
            In(Tcp(kFtpServer, kClient, kFtpSynAck)).Passes(),
            In(Tcp(kFtpServer, kClient, {.data = "227 (192,0,2,9,8,0)\r\n"})).Passes(),
            Out(Tcp({kInside, 7777}, {kOutside, 2048})).Passes(), In(Tcp({kOutside, 2048}, {kInside, 7777})).Passes(),
            Out(Tcp(kClient, kFtpServer, {.data = "PORT 10,0,0,6,4,1\r\n"})).Passes(),
            In(Tcp({kOutside, 20}, {kNeighbour, 1025})).IsDropped()});
    EXPECT_EQ(driver.FirewallEvents().dynamic_rules, 5);

    for (int minute = 0; minute < 3; ++minute) {
        driver.Wait(60);
        Expect(driver, {transfer});
    }
    EXPECT_EQ(driver.FirewallEvents().records.back().rule_id, 2) << "the control connection's rule";
    Expect(driver, {In(Tcp(kFtpServer, kClient)).Passes()});
}

TEST(DynamicRules, OpenWhatAPortmapperWasAskedFor) {
    LocalDriver driver;
    driver.AddRule({.source = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(111), .action = 1});
    const Step reply = In(Udp({kOutside, 111}, kClient, PortmapperReply(2049))).Passes();
    const Endpoint service{kOutside, 2049}, client{kInside, 901};
    // The service's datagrams go only to a port that has sent to it.
    Expect(driver,
           {Out(Udp(kClient, {kOutside, 111})).Passes(), reply, reply, Out(Tcp({kInside, 900}, service)).Passes(),
            In(Udp(service, client)).IsDropped(), Out(Udp(client, service)).Passes(), In(Udp(service, client)).Passes(),
            In(Udp(service, {kInside, 53})).IsDropped(), In(Tcp(service, {kInside, 900})).Passes(),
            Out(Udp({kInside, 900}, {kOutside, 2050})).IsDropped()});
    EXPECT_EQ(driver.FirewallEvents().dynamic_rules, 5);

    // An inside portmapper and the client of its service outside.
    LocalDriver server_side;
    server_side.AddRule(
        {.destination = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(111), .action = 1});
    const Endpoint mapped{kInside, 2049}, outside_client{kOutside, 901};
    Expect(server_side, {In(Udp(outside_client, {kInside, 111})).Passes(),
                         Out(Udp({kInside, 111}, outside_client, PortmapperReply(2049))).Passes(),
                         Out(Udp(mapped, {kOutside, 902})).IsDropped(), In(Udp(outside_client, mapped)).Passes(),
                         Out(Udp(mapped, outside_client)).Passes(), Out(Udp(mapped, {kOutside, 902})).IsDropped()});
}

// Each client's ports are its own: a client that floods its service from many ports leaves the others' as they were.
TEST(DynamicRules, KeepTheClientPortsOfEachServiceApart) {
    LocalDriver driver;
    driver.AddRule({.source = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(111), .action = 1});
    driver.AddRule(
        {.destination = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(111), .action = 1});
    const Endpoint service{kOutside, 2049}, client{kInside, 901};
    Expect(driver,
           {Out(Udp(client, {kOutside, 111})).Passes(),
            In(Udp({kOutside, 111}, client, PortmapperReply(2049))).Passes(), Out(Udp(client, service)).Passes()});
    // An outside client of the inside portmapper, from a host of its own.
    const uint32_t stranger = Ipv4(198, 51, 100, 7);
    const Endpoint mapped{kInside, 2050};
    Expect(driver, {In(Udp({stranger, 700}, {kInside, 111})).Passes(),
                    Out(Udp({kInside, 111}, {stranger, 700}, PortmapperReply(2050))).Passes()});
    for (uint16_t port = 1000; port < 3100; ++port) {
        driver.In(Udp({stranger, port}, mapped));
        if (port % 100 == 0) driver.FirewallEvents();
    }
    Expect(driver, {In(Udp(service, client)).Passes(), Out(Udp(mapped, {stranger, 3099})).Passes(),
                    Out(Udp(mapped, {stranger, 999})).IsDropped()});
}

TEST(DynamicRules, IgnoreRepliesThatNobodyAskedFor) {
    LocalDriver driver;
    driver.AddRule(
        {.destination = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(80), .action = 1});
    driver.AddRule(kInsideToAnywhere, kIoctlFwAddTempRule);
    const Endpoint web{kInside, 80}, portmapper{kOutside, 111};
    const Step passive = In(Tcp(kFtpServer, web, {.data = "227 (192,0,2,9,8,0)\r\n"})).Passes();
    const Step mapping = In(Udp(portmapper, web, PortmapperReply(2048))).Passes();
    // The forger tries again once the web server has answered him.
    Expect(driver, {passive, mapping, Out(Tcp(web, kFtpServer)).Passes(), Out(Udp(web, portmapper)).Passes(), passive,
                    mapping, In(Tcp({kOutside, 2048}, {kInside, 22})).IsDropped()});
}

// An inside server that echoes what it is sent says whatever an outsider wants, from its port to port 21 or from
// port 21 when the outsider sends from there. Neither is a session that its client opened to port 21.
TEST(DynamicRules, TakeFtpAddressesOnlyOnSessionsThatTheirClientsOpened) {
    LocalDriver driver;
    const Endpoint echo{kInside, 80}, shell{kInside, 22}, outsider{kOutside, 21}, data{kOutside, 20};
    driver.AddRule({.destination = RuleAddresses::Host(kInside),
                    .protocol = kProtocolTcp,
                    .destination_ports = RulePorts::Only(80),
                    .action = kActionPass});
    driver.AddRule(kInsideToAnywhere);
    const TcpDetails syn{.flags = kTcpSyn}, echoed{.data = "PORT 10,0,0,5,0,22\r\n"};
    Expect(driver,
           {In(Tcp(outsider, echo, syn)).Passes(), Out(Tcp(echo, outsider, {.flags = kTcpSyn | kTcpAck})).Passes(),
            Out(Tcp(echo, outsider, echoed)).Passes(), In(Tcp(data, shell, syn)).IsDropped()});
    // Idle, the server's answer rule ends; its next segment, to the outsider's port 21, makes one the other way.
    driver.Wait(80);
    Expect(driver,
           {Out(Tcp(echo, outsider)).Passes(), In(Tcp(outsider, echo, {.data = "227 (192,0,2,9,8,0)\r\n"})).Passes(),
            In(Tcp({kOutside, 2048}, {kInside, 7777})).IsDropped()});
    EXPECT_EQ(driver.FirewallEvents().dynamic_rules, 1);

    // The client's own sessions, in both modes: the SYN to port 21 went out.
    const Endpoint client_data{kInside, 1025};
    Expect(driver, {Out(Tcp(kClient, kFtpServer, kFtpSyn)).Passes(),
                    Out(Tcp(kClient, kFtpServer, {.data = "PORT 10,0,0,5,4,1\r\n"})).Passes(),
                    In(Tcp(data, client_data, syn)).Passes(), In(Tcp(kFtpServer, kClient, kFtpSynAck)).Passes(),
                    In(Tcp(kFtpServer, kClient, {.data = "227 (192,0,2,9,8,0)\r\n"})).Passes(),
                    In(Tcp({kOutside, 2048}, {kInside, 7777})).Passes()});
    // Only the SYN shows who opened a session: once the rule that it made has ended, no later segment makes another.
    driver.Wait(160);
    Expect(driver, {Out(Tcp(kClient, kFtpServer, {.data = "PORT 10,0,0,5,4,2\r\n"})).Passes(),
                    In(Tcp(data, {kInside, 1026}, syn)).IsDropped()});
}

// A command or a reply counts only at the start of a line: the rest of a command cut in two, or what a server repeats
// of its client's words in the middle of its own reply, may begin a segment. A retransmission begins a line again.
TEST(DynamicRules, TakeFtpAddressesOnlyAtTheStartOfALine) {
    const TcpDetails syn{.flags = kTcpSyn};
    LocalDriver client_side;
    client_side.AddRule(kInsideToAnywhere);
    const Step port = Out(Tcp(kClient, kFtpServer, {.sequence = 1026, .data = "PORT 10,0,0,5,4,1\r\n"})).Passes();
    Expect(client_side,
           {Out(Tcp(kClient, kFtpServer, kFtpSyn)).Passes(), In(Tcp(kFtpServer, kClient, kFtpSynAck)).Passes(),
            Out(Tcp(kClient, kFtpServer, {.data = "RETR x"})).Passes(),
            Out(Tcp(kClient, kFtpServer, {.sequence = 1006, .data = "PORT 10,0,0,5,0,22\r\n"})).Passes(),
            In(Tcp({kOutside, 20}, {kInside, 22}, syn)).IsDropped(), port,
            In(Tcp({kOutside, 20}, {kInside, 1025}, syn)).Passes(),
            // A late copy of the cut segment leaves the next line where it was.
            Out(Tcp(kClient, kFtpServer, {.sequence = 1006, .data = "PORT 10,0,0,5,0,23\r\n"})).Passes(),
            Out(Tcp(kClient, kFtpServer, {.sequence = 1045, .data = "PORT 10,0,0,5,0,24\r\n"})).Passes(),
            In(Tcp({kOutside, 20}, {kInside, 23}, syn)).IsDropped(),
            In(Tcp({kOutside, 20}, {kInside, 24}, syn)).Passes()});

    LocalDriver server_side;
    server_side.AddRule({.destination = RuleAddresses::Host(kInside),
                         .protocol = kProtocolTcp,
                         .destination_ports = RulePorts::Only(21),
                         .action = kActionPass});
    const Endpoint server{kInside, 21}, client{kOutside, 1030}, client_data{kOutside, 5000};
    const std::string said = "500 Unknown command: ";
    const auto reply = [&](uint32_t sequence, std::string_view text) {
        return Out(Tcp(server, client, {.sequence = sequence, .data = text})).Passes();
    };
    Expect(server_side, {In(Tcp(client, server, kFtpSyn)).Passes(), Out(Tcp(server, client, kFtpSynAck)).Passes(),
                         reply(1000, "220 Ready\r\n"), reply(1011, said),
                         reply(1011 + said.size(), "227 Entering Passive Mode (10,0,0,5,0,22)\r\n"),
                         In(Tcp(client_data, {kInside, 22}, syn)).IsDropped(),
                         reply(1011 + said.size() + 43, "227 Entering Passive Mode (10,0,0,5,8,0)\r\n"),
                         In(Tcp(client_data, {kInside, 2048}, syn)).Passes()});
    // A server's replies end in a carriage return and a line feed. A bare line feed may be one that it repeats of a
    // command which it reads up to that pair, and a client that keeps its window small can end a segment there.
    const std::string repeated = "500 Unknown command: x\n";
    Expect(server_side,
           {reply(1117, repeated), reply(1117 + repeated.size(), "227 Entering Passive Mode (10,0,0,5,0,23)\r\n"),
            In(Tcp(client_data, {kInside, 23}, syn)).IsDropped()});
    // Without its SYN, where the server's stream begins is unknown.
    LocalDriver unseen;
    unseen.AddRule(kInsideToAnywhere);
    Expect(unseen, {Out(Tcp(kClient, kFtpServer, kFtpSyn)).Passes(),
                    In(Tcp(kFtpServer, kClient, {.data = "227 (192,0,2,9,8,0)\r\n"})).Passes(),
                    In(Tcp({kOutside, 2048}, {kInside, 7777}, syn)).IsDropped()});
}

// An answer rule made for a ping admits its reply and the errors; nothing that asks the inside for an answer or for
// another route.
TEST(DynamicRules, AdmitOnlyTheReplyAndErrorsAfterAPing) {
    LocalDriver driver;
    driver.AddRule(kInsideToAnywhere);
    const Bytes quote = DatagramOf(Icmp(kInside, kOutside, kEchoRequest));
    const auto from_outside = [&](uint8_t type) { return In(Icmp(kOutside, kInside, type, 0, quote)); };
    constexpr uint8_t kTimeExceeded = 11, kTimestamp = 13, kInformation = 15, kAddressMask = 17;
    Expect(driver, {Out(Icmp(kInside, kOutside, kEchoRequest)).Passes(), from_outside(kEchoReply).Passes(),
                    from_outside(kUnreachable).Passes(), from_outside(kTimeExceeded).Passes(),
                    from_outside(kEchoRequest).IsDropped(), from_outside(kTimestamp).IsDropped(),
                    from_outside(kInformation).IsDropped(), from_outside(kAddressMask).IsDropped(),
                    from_outside(kRedirect).IsDropped(), from_outside(kEchoReply).Passes()});
}

// No rule names protocol 0 alone: in a rule it stands for every protocol.
TEST(DynamicRules, MakeNoneForProtocolZero) {
    LocalDriver driver;
    driver.AddRule(kInsideToAnywhere);
    constexpr uint8_t kIpInIp = 4, kGre = 47;
    Expect(driver,
           {Out(Ip(kInside, kOutside, 0, Bytes(8))).Passes(), In(Ip(kOutside, kInside, kIpInIp, Bytes(28))).IsDropped(),
            In(Ip(kOutside, kInside, kGre, Bytes(8))).IsDropped(), In(Ip(kOutside, kInside, 0, Bytes(8))).IsDropped()});
    EXPECT_EQ(driver.FirewallEvents().dynamic_rules, 0);
}

// A port is a number from 1 to 65535: kept to its low 16 bits, 65536 would be port 0, and 67585 port 2049.
TEST(DynamicRules, OpenNoPortOutOfRange) {
    LocalDriver driver;
    driver.AddRule({.source = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(111), .action = 1});
    for (const uint32_t port : {0x10000u, 0x10801u, 0xFFFFFFFFu}) {
        Expect(driver,
               {Out(Udp(kClient, {kOutside, 111})).Passes(),
                In(Udp({kOutside, 111}, kClient, PortmapperReply(port))).Passes(),
                In(Tcp({kOutside, 0}, {kInside, 5000})).IsDropped(), In(Tcp({kOutside, 2049}, kClient)).IsDropped()});
    }
    EXPECT_EQ(driver.FirewallEvents().dynamic_rules, 1) << "the answer rule for the question";

    // Nor does an FTP client's port 0.
    driver.AddRule({.source = RuleAddresses::Host(kInside), .destination_ports = RulePorts::Only(21), .action = 1});
    Expect(driver, {Out(Tcp(kClient, kFtpServer, kFtpSyn)).Passes(),
                    Out(Tcp(kClient, kFtpServer, {.data = "PORT 10,0,0,5,0,0\r\n"})).Passes(),
                    In(Tcp({kOutside, 20}, {kInside, 0}, {.flags = kTcpSyn})).IsDropped()});
    EXPECT_EQ(driver.FirewallEvents().dynamic_rules, 2) << "and that for the server's answers";
}

class HalfOpen : public ::testing::Test {
protected:
    HalfOpen() {
        driver.AddRule(kPassAll);
        driver.Load(HalfOpenSettings{.enabled = 1});
    }

    std::vector<uint16_t> Reports() {
        std::vector<FwEventRecord> records = driver.FirewallEvents().records;
        std::erase_if(records, std::not_fn(&FwEventRecord::IsHalfOpenReport));
        return Column(records, &FwEventRecord::reason);
    }

    // Callers from outside ports 1 to last each complete a handshake with the client; the events are read as they
    // come, so that none is lost to a full queue.
    void CompleteHandshakes(uint16_t last) {
        for (uint16_t port = 1; port <= last; ++port) {
            const Endpoint caller{kOutside, port};
            driver.In(Tcp(caller, kClient, {.flags = kTcpSyn, .sequence = 100}));
            driver.Out(Tcp(kClient, caller, {.flags = kTcpSyn | kTcpAck, .acknowledgement = 101}));
            driver.In(Tcp(caller, kClient, {.sequence = 101}));
            if (port % 100 == 0) driver.FirewallEvents();
        }
    }

    LocalDriver driver;
};

TEST_F(HalfOpen, LeavesAHandshakeAloneThatADataSegmentCompletes) {
    constexpr uint8_t kEcnEcho = 0x40;
    const Bytes syn = Tcp(kServer, kClient, {.flags = kTcpSyn | kEcnEcho | kTcpCwr, .sequence = 100});
    driver.In(syn);
    driver.In(syn);
    driver.Out(Tcp(kClient, kServer, {.flags = kTcpSyn | kTcpAck | kEcnEcho, .acknowledgement = 101}));
    driver.In(Tcp(kServer, kClient, {.flags = kTcpAck | kTcpPsh, .sequence = 101, .data = "GET"}));
    EXPECT_THAT(Reports(), ElementsAre(kHalfOpenSyn, kHalfOpenSynAck, kHalfOpenEstablished));
    driver.Wait(3);
    EXPECT_EQ(driver.FirewallEvents().half_open_records, 0);
    EXPECT_THAT(driver.Wait(60), IsEmpty());
}

TEST_F(HalfOpen, ResetsTwiceWithFreshHeaders) {
    // A SYN with four bytes of IP options.
    const Bytes plain = DatagramOf(Tcp(kClient, kServer, {.flags = kTcpSyn, .sequence = 100}));
    const Bytes contents = ByteWriter().U32(0x01010101).Append(ByteView(plain).subspan(20)).Take();
    driver.Out(Patched(Ip(kInside, kOutside, kProtocolTcp, contents), 14, {0x46}));

    const Bytes reset = Tcp(kClient, kServer, {.flags = kTcpRst, .sequence = 101, .identification = 2});
    EXPECT_THAT(driver.Wait(30), IsEmpty());
    EXPECT_THAT(driver.Wait(9), ElementsAre(reset, reset));
    EXPECT_THAT(Reports(), ElementsAre(kHalfOpenSyn, kHalfOpenReset, kHalfOpenReset));
    EXPECT_EQ(driver.FirewallEvents().half_open_records, 0);
}

// A busy gateway completes many handshakes a second; their records wait for the next pass of ageing.
TEST_F(HalfOpen, FollowsANewAttemptWhileItsTableHoldsFinishedHandshakes) {
    driver.Load(FwParams{.answer_rules = 0, .refuse_when_queue_full = 0});
    CompleteHandshakes(1024);
    ASSERT_EQ(driver.FirewallEvents().half_open_records, 1024);
    const Endpoint newcomer{kOutside, 2000};
    driver.In(Tcp(newcomer, kClient, {.flags = kTcpSyn, .sequence = 100}));
    EXPECT_THAT(Reports(), ElementsAre(kHalfOpenSyn));
    const Bytes reset = Tcp(newcomer, kClient, {.flags = kTcpRst, .sequence = 101, .identification = 2});
    EXPECT_THAT(driver.Wait(39), ElementsAre(reset, reset));
}

// A handshake that took its time lingers: a late copy of its SYN, taken for a new attempt, would have the connection
// reset. A full table makes no room by dropping it.
TEST_F(HalfOpen, KnowsALateCopyOfASynWhileItsTableIsFull) {
    driver.Load(FwParams{.answer_rules = 0, .refuse_when_queue_full = 0});
    const Endpoint slow{kOutside, 5000};
    const Bytes syn = Tcp(slow, kClient, {.flags = kTcpSyn, .sequence = 100});
    driver.In(syn);
    driver.Wait(2);
    driver.Out(Tcp(kClient, slow, {.flags = kTcpSyn | kTcpAck, .acknowledgement = 101}));
    driver.In(Tcp(slow, kClient, {.sequence = 101}));
    CompleteHandshakes(1023);
    ASSERT_EQ(driver.FirewallEvents().half_open_records, 1024);
    const Endpoint newcomer{kOutside, 2000};
    driver.In(Tcp(newcomer, kClient, {.flags = kTcpSyn, .sequence = 100}));
    driver.In(syn);
    EXPECT_THAT(Reports(), ElementsAre(kHalfOpenSyn));
    const Bytes reset = Tcp(newcomer, kClient, {.flags = kTcpRst, .sequence = 101, .identification = 2});
    EXPECT_THAT(driver.Wait(39), ElementsAre(reset, reset));
}

TEST_F(HalfOpen, ResetsAWholeFloodAtTheAgentsPace) {
    for (uint16_t port = 1; port <= 1025; ++port) {
        driver.In(Tcp({kOutside, port}, kClient, {.flags = kTcpSyn}));
        if (port % 100 == 0) driver.FirewallEvents();
    }
    EXPECT_EQ(driver.FirewallEvents().half_open_records, 1024);
    driver.Wait(31);
    size_t resets = driver.Wait(1).size();
    while (!driver.FirewallEvents().records.empty()) resets += driver.Emitted().size();
    EXPECT_EQ(resets, 1024);
}

}  // namespace
}  // namespace quorvane::test
