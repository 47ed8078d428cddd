#include "tests/driver/conversation.h"

namespace quorvane::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr uint32_t Global(uint8_t host) {
    return Ipv4(192, 0, 2, host);
}

constexpr Endpoint kShared{kGateway, kClient.port}, kFtpServer{kOutside, 21};
constexpr uint16_t kSubstitute = 0xEF00;

Bytes Quote(const Bytes& frame, size_t length = 28) {
    return ToBytes(ByteView(frame).subspan(14, length));
}

class Nat : public ::testing::Test {
protected:
    Nat() { driver.Load(FwParams{.default_action = kActionPass, .refuse_when_queue_full = 0}); }

    void ShareOneAddress(uint32_t global = kGateway) {
        image.single_ranges = {{Ipv4(10, 0, 0, 0), Ipv4(10, 0, 255, 255), global}};
        driver.Load(image);
    }

    void AssignStatically(uint32_t local, uint8_t host) {
        image.static_table[0][host] = local;
        driver.Load(image);
    }

    static Step Ping(uint32_t from) { return Out(Icmp(from, kOutside, kEchoRequest)); }
    static Step PingAs(uint32_t from, uint32_t global) { return Ping(from).Becomes(Ping(global).frame); }

    std::vector<NatEventType> EventTypes() {
        std::vector<NatEventType> types;
        for (const NatEventRecord& record : driver.NatEvents().records) types.push_back(record.type);
        return types;
    }

    LocalDriver driver;
    NatTableImage image{.settings = {.network_count = 1,
                                     .ageing = 1,
                                     .idle_minutes = 2,
                                     .port_substitution = 1,
                                     .networks = {{{Global(0), 0xFFFFFF00}}}}};
};

TEST_F(Nat, TranslatesAStaticAssignmentBothWays) {
    Expect(driver, {Ping(kInside).Passes()});  // before any strategy
    AssignStatically(kInside, 15);
    const Endpoint global{Global(15), kClient.port};
    const auto unchecked = [](const Bytes& udp) { return Patched(udp, 40, {0, 0}); };
    Expect(driver, {Out(Tcp(kClient, kServer)).Becomes(Tcp(global, kServer)),
                    In(Udp(kServer, global)).Becomes(Udp(kServer, kClient)),
                    Out(unchecked(Udp(kClient, kServer))).Becomes(unchecked(Udp(global, kServer))),
                    Ping(kNeighbour).IsDropped(), Ping(kAnyAddress).IsDropped(),
                    In(Tcp(kServer, {Global(16), 80})).IsDropped(), In(Tcp(kServer, {kGateway, 1500})).Passes()});
    EXPECT_EQ(driver.NatCounts(), (NatCounters{.outbound = {5, 3, 2, 2, 0}, .inbound = {3, 2, 1, 1, 0}}));

    const Bytes buffer = driver.Must(kIoctlNatReadEvents, NatEventRequest(1), NatEventBuffer::kSize);
    ByteWriter expected;
    expected.U32(1).Zeros(20).U32(kInside).U16(1030).U32(Global(15)).U16(1030).U16(40).U16(4).U8(3).U8(1).U8(2);
    EXPECT_EQ(buffer, expected.PadTo(20504).Take());
    EXPECT_THAT(EventTypes(), ElementsAre(NatEventType::DestinationTranslated, NatEventType::SourceTranslated));
}

TEST_F(Nat, LeasesByPriorityAndTakesIdleLeasesBack) {
    const uint32_t vip = Ipv4(10, 1, 0, 1), third = Ipv4(10, 0, 0, 7);
    image.settings.networks[0] = {Global(17), 0xFFFFFFFC};  // .17 and .18 lie between its ends
    image.dynamic_ranges = {{kInside, vip, 0, 255, 3, 0, 1}, {vip, vip, 0, 255, 14, 0, 0}};
    driver.Load(image);
    Expect(driver, {PingAs(kInside, Global(17)), PingAs(kNeighbour, Global(18)), Ping(third).IsDropped()});
    driver.Wait(1);
    Expect(driver, {PingAs(kInside, Global(17)), PingAs(vip, Global(18)), Ping(kNeighbour).IsDropped()});
    EXPECT_THAT(EventTypes(), ::testing::IsSupersetOf({NatEventType::NoLease, NatEventType::LeaseTakenOver}));

    driver.Wait(100);
    Expect(driver,
           {PingAs(kInside, Global(17)), In(Udp(kServer, {Global(17), 7})).Becomes(Udp(kServer, {kInside, 7}))});
    driver.Wait(30);
    Expect(driver, {In(Udp(kServer, {Global(18), 7})).IsDropped()});
    const NatCounters counts = driver.NatCounts();
    EXPECT_THAT(std::vector({counts.outbound.failed, counts.leases_in_use, counts.leases_taken_over,
                             counts.leases_expired, counts.leases_granted}),
                ElementsAre(2, 1, 1, 1, 3));

    driver.Load(image);
    Expect(driver, {In(Udp(kServer, {Global(17), 7})).IsDropped()});
    EXPECT_EQ(driver.NatEvents().leases, 0);
}

// An outsider cannot tell the lease of a host from its own conversations, and must not hold it: neither by what it
// sends in, whether the firewall lets it through or not, nor by the answers that it draws.
TEST_F(Nat, NoFrameFromTheCardKeepsALeaseAlive) {
    driver.Load(FwParams{.default_action = kActionIgnore});
    driver.AddRule({.source = RuleAddresses::Network(Ipv4(10, 0, 0, 0), 0xFFFFFF00), .action = kActionPass});
    driver.AddRule({.protocol = kProtocolUdp, .destination_ports = RulePorts::Only(7), .action = kActionPass});
    driver.AddRule({.protocol = kProtocolIcmp, .action = kActionPass});
    image.settings.pass_untranslated = 1;
    image.dynamic_ranges = {{kInside, kNeighbour, 17, 17, 3, 0, 0}};  // one global address
    driver.Load(image);
    const Endpoint stranger{Ipv4(198, 51, 100, 7), 4000};
    for (const uint16_t port : {9, 7}) {
        Expect(driver, {PingAs(kInside, Global(17))});
        for (int second = 0; second < 180; second += 5) {
            driver.Wait(5);
            driver.In(Udp(stranger, {Global(17), port}));
            Expect(driver, {In(Icmp(stranger.address, kInside, kEchoRequest)).Passes()});
            driver.Out(Icmp(kInside, stranger.address, kEchoReply));
        }
        Expect(driver, {PingAs(kNeighbour, Global(17)), Out(Icmp(kInside, stranger.address, kEchoReply)).IsDropped()});
        driver.Wait(200);
    }
}

// A datagram that the firewall turns away was never there: the host's own to the same place opens its conversation.
TEST_F(Nat, ADatagramThatTheFirewallTurnsAwayIsNoneThatTheInsideAnswers) {
    driver.Load(FwParams{.default_action = kActionIgnore});
    driver.AddRule({.source = RuleAddresses::Network(Ipv4(10, 0, 0, 0), 0xFFFFFF00), .action = kActionPass});
    image.settings.pass_untranslated = 1;
    image.dynamic_ranges = {{kInside, kInside, 17, 17, 3, 0, 0}};
    driver.Load(image);
    const Endpoint resolver{kOutside, 53}, client{kInside, 4000};
    Expect(driver, {In(Udp(resolver, client)).IsDropped(),
                    Out(Udp(client, resolver)).Becomes(Udp({Global(17), client.port}, resolver))});
}

// The answers to a frame from the card may be to a forged source: they take no lease and take over none.
TEST_F(Nat, AnAnswerTakesNoLeaseAwayFromAHostThatOpenedItsConnection) {
    image.settings.pass_untranslated = 1;
    image.dynamic_ranges = {{kInside, kInside, 17, 17, 14, 0, 0}, {kNeighbour, kNeighbour, 17, 17, 3, 0, 0}};
    driver.Load(image);
    const Endpoint neighbour{kNeighbour, 1030}, leased{Global(17), 1030};
    // Nor do the later fragments of a long answer, which come after its first.
    const Bytes long_answer = Icmp(kInside, kOutside, kEchoReply, 0, Bytes(1200, 'p'));
    for (const Bytes& fragment : Fragments(long_answer, 600)) Expect(driver, {Out(fragment).IsDropped()});
    Expect(driver,
           {Out(Tcp(neighbour, kServer, {.flags = kTcpSyn})).Becomes(Tcp(leased, kServer, {.flags = kTcpSyn}))});
    driver.Wait(1);
    Expect(driver,
           {In(Icmp(kOutside, kInside, kEchoRequest)).Passes(), Out(Icmp(kInside, kOutside, kEchoReply)).IsDropped(),
            In(Tcp({kOutside, 4000}, {kInside, 80}, {.flags = kTcpSyn})).Passes(),
            Out(Tcp({kInside, 80}, {kOutside, 4000}, {.flags = kTcpSyn | kTcpAck})).IsDropped(),
            Out(Tcp({kInside, 81}, {kOutside, 4000}, {.flags = kTcpRst})).IsDropped(),
            In(Udp({kOutside, 53}, {kInside, 4000})).Passes(), Out(Udp({kInside, 4000}, {kOutside, 53})).IsDropped(),
            Out(Tcp(neighbour, kServer)).Becomes(Tcp(leased, kServer))});
    EXPECT_EQ(driver.NatCounts().leases_taken_over, 0);
    // The host's own request still takes it over, as its priority allows.
    Expect(driver, {PingAs(kInside, Global(17))});
}

// A range that covers the gateway's own address must not lend it: the agent would lose its port.
TEST_F(Nat, NeverLendsTheGatewaysOwnAddress) {
    image.dynamic_ranges = {{kInside, kNeighbour, 0, 2, 3, 0, 0}};
    driver.Load(image);
    Expect(driver,
           {PingAs(kInside, Global(2)), Ping(kNeighbour).IsDropped(), In(Tcp(kServer, {kGateway, 1500})).Passes()});
}

TEST_F(Nat, SharesOneAddressByPorts) {
    image.settings.network_count = 0;
    ShareOneAddress();
    const Endpoint twin{kNeighbour, kClient.port}, substitute{kGateway, kSubstitute};
    const Step answer = In(Tcp(kServer, substitute)).Becomes(Tcp(kServer, twin));
    Expect(driver, {Out(Tcp(kClient, kServer)).Becomes(Tcp(kShared, kServer)),
                    Out(Tcp(twin, kServer)).Becomes(Tcp(substitute, kServer)), answer,
                    In(Tcp({kOutside, 81}, kShared)).IsDropped(), In(Tcp({Global(10), 80}, kShared)).IsDropped(),
                    PingAs(kInside, kGateway), In(Icmp(kOutside, kGateway, 0)).Becomes(Icmp(kOutside, kInside, 0))});

    image.settings.port_substitution = 0;
    driver.Load(image);
    Expect(driver, {answer, Out(Tcp({Ipv4(10, 0, 0, 7), kClient.port}, kServer)).IsDropped()});
    EXPECT_EQ(driver.NatEvents().port_entries, 2) << "the failure leaves none behind";
    driver.Wait(200);
    const NatEventBuffer state = driver.NatEvents();
    EXPECT_EQ(state.address_pairs + state.port_entries, 0);
}

TEST_F(Nat, MakesRoomByTheLongestUnusedButNotWithinItsSecond) {
    struct Case {
        const char* exhausted;
        int room;
        std::pair<Endpoint, Endpoint> (*flow)(uint16_t number);
    };
    const Case cases[] = {
        {"port entries", 16384, [](uint16_t n) { return std::pair(Endpoint(kInside, 2000 + n), kServer); }},
        {"substitutes", 4097, [](uint16_t n) { return std::pair(kClient, Endpoint(kOutside, 2000 + n)); }},
        {"pairs", 4096, [](uint16_t n) { return std::pair(Endpoint(kInside, 2000 + n), Endpoint(kOutside + n, 80)); }},
    };
    image.settings.pass_untranslated = 1;  // which a host behind the address must not slip through
    ShareOneAddress();
    for (const auto& [exhausted, room, flow] : cases) {
        SCOPED_TRACE(exhausted);
        const auto send = [&](int number) { return driver.Out(Udp(flow(number).first, flow(number).second)); };
        for (int number = 0; number < room; ++number) ASSERT_THAT(send(number), SizeIs(1));
        EXPECT_THAT(send(room), IsEmpty());
        driver.Wait(1);
        const Frames busy = send(1);
        for (int number = room; number < room + 4000; ++number) ASSERT_THAT(send(number), SizeIs(1));
        EXPECT_EQ(send(1), busy);
        driver.Wait(200);
    }
    EXPECT_EQ(driver.NatCounts().outbound.failed, std::size(cases));
}

// Forged sources draw answers from a public server behind the address, each to a place of its own. Those answers
// make way only for each other: the conversations that the inside opened keep their pairs, ports and substitutes.
TEST_F(Nat, AnswersToTheCardTakeNoRoomFromTheInsidesConversations) {
    const Endpoint twin{kNeighbour, kClient.port}, substitute{kGateway, kSubstitute};
    const auto forged = [](int number) { return Endpoint{Ipv4(198, 18, number >> 8, number & 0xFF), 4000}; };
    struct Case {
        const char* answers;
        Bytes (*asked)(Endpoint peer);
        Bytes (*answer)(Endpoint peer);
    };
    static constexpr Endpoint kWeb{kInside, 80};
    const Case cases[] = {
        {"to SYNs", [](Endpoint peer) { return Tcp(peer, kWeb, {.flags = kTcpSyn}); },
         [](Endpoint peer) { return Tcp(kWeb, peer, {.flags = kTcpSyn | kTcpAck}); }},
        {"to pings", [](Endpoint peer) { return Icmp(peer.address, kInside, kEchoRequest); },
         [](Endpoint peer) { return Icmp(kInside, peer.address, kEchoReply); }},
        {"to datagrams", [](Endpoint peer) { return Udp(peer, kWeb); }, [](Endpoint peer) { return Udp(kWeb, peer); }},
        // A server opens its data connection at its client's word.
        {"to FTP commands",
         [](Endpoint peer) {
             return Tcp(peer, {kInside, 21}, {.data = "PORT 1,2,3,4,5,6\r\n"});
         },
         [](Endpoint peer) {
             return Tcp({kInside, 20}, peer, {.flags = kTcpSyn});
         }},
    };
    image.settings.pass_untranslated = 1;
    ShareOneAddress();
    for (const Case& flood : cases) {
        SCOPED_TRACE(flood.answers);
        Expect(driver,
               {Out(Tcp(kClient, kServer, {.flags = kTcpSyn})).Becomes(Tcp(kShared, kServer, {.flags = kTcpSyn})),
                Out(Tcp(twin, kServer, {.flags = kTcpSyn})).Becomes(Tcp(substitute, kServer, {.flags = kTcpSyn})),
                PingAs(kNeighbour, kGateway)});
        for (int number = 0; number < 5000; ++number) {
            if (number % 1000 == 0) driver.Wait(1);
            ASSERT_THAT(driver.In(flood.asked(forged(number))), SizeIs(1));
            driver.Out(flood.answer(forged(number)));
        }
        // The idle sessions are still served, and a new one finds room.
        Expect(driver, {In(Tcp(kServer, kShared)).Becomes(Tcp(kServer, kClient)),
                        In(Tcp(kServer, substitute)).Becomes(Tcp(kServer, twin)),
                        In(Icmp(kOutside, kGateway, kEchoReply)).Becomes(Icmp(kOutside, kNeighbour, kEchoReply)),
                        Out(Tcp({kInside, 2000}, {kOutside, 81}, {.flags = kTcpSyn}))
                            .Becomes(Tcp({kGateway, 2000}, {kOutside, 81}, {.flags = kTcpSyn}))});
        driver.Wait(200);
    }

    // Nor do they take the room of the inside's own when those fill the tables.
    for (int number = 0; number < 4096; ++number) driver.Out(Tcp({kInside, 2000}, forged(number), {.flags = kTcpSyn}));
    driver.Wait(1);
    const uint32_t failed = driver.NatCounts().outbound.failed;
    Expect(driver, {Out(Tcp(kWeb, forged(5000), {.flags = kTcpSyn | kTcpAck})).IsDropped()});
    EXPECT_EQ(driver.NatCounts().outbound.failed, failed + 1);
    EXPECT_EQ(driver.NatEvents().address_pairs, 4096);
}

TEST_F(Nat, UsesTheDialUpAddressOnceThereIsOne) {
    ShareOneAddress(kAnyAddress);
    Expect(driver, {Ping(kInside).IsDropped()});
    driver.Must(kIoctlNatSetDialupAddress, ByteWriter().U32(Global(77)).View());
    driver.Must(kIoctlNatSetDialupAddress, Bytes(2));
    Expect(driver, {PingAs(kInside, Global(77))});
}

TEST_F(Nat, HoldsFragmentsUntilTheirFirstComes) {
    ShareOneAddress();
    const std::string data(200, 'x');
    const Frames sent = Fragments(Udp(kClient, kServer, data), 80), wire = Fragments(Udp(kShared, kServer, data), 80);
    Expect(driver, {Out(sent[0]).Becomes(wire[0]), Out(sent[1]).Becomes(wire[1])});

    const auto back = [&](Endpoint to, uint16_t id) { return Fragments(Udp(kServer, to, data, id), 80); };
    Expect(driver, {In(back(kShared, 7)[2]).IsDropped(), In(back(kShared, 7)[1]).IsDropped(),
                    In(back(kShared, 8)[1]).IsDropped()});
    EXPECT_EQ(driver.NatEvents().held_fragments, 3);
    Expect(driver, {In(back(kShared, 7)[0]).Yields({back(kClient, 7)[0], back(kClient, 7)[2], back(kClient, 7)[1]})});
    driver.Wait(6);
    Expect(driver, {In(back(kShared, 8)[0]).Becomes(back(kClient, 8)[0])});

    // The gateway's own datagram passes too; it also takes the other's place in the fragment cache.
    const Frames own = back({kGateway, 1501}, 8 + 2048);
    Expect(driver, {In(own[1]).IsDropped(), In(own[0]).Yields({own[0], own[1]}), In(own[2]).Passes(),
                    In(back(kShared, 8)[2]).Becomes(back(kClient, 8)[2])});
}

TEST_F(Nat, StrayFragmentsCrowdOutNoHeldOne) {
    ShareOneAddress();
    const std::string data(200, 'x');
    Expect(driver,
           {Out(Fragments(Udp(kClient, kServer, data), 80)[0]).Becomes(Fragments(Udp(kShared, kServer, data), 80)[0])});
    for (uint16_t id = 100; id < 400; ++id) {
        Expect(driver, {In(Fragments(Udp({Ipv4(198, 51, 100, 7), 53}, kShared, data, id), 80)[1]).IsDropped()});
    }
    const auto back = [&](Endpoint to, uint16_t id = 7) { return Fragments(Udp(kServer, to, data, id), 80); };
    Expect(driver,
           {In(back(kShared)[1]).IsDropped(), In(back(kShared)[0]).Yields({back(kClient)[0], back(kClient)[1]})});

    // Nor push out one that waits: the fragments of a host that talks with the address make way only for the like.
    Expect(driver, {In(back(kShared, 8)[1]).IsDropped()});
    for (uint16_t id = 400; id < 700; ++id) {
        Expect(driver, {In(Fragments(Udp({Ipv4(198, 51, 100, 7), 53}, kShared, data, id), 80)[1]).IsDropped()});
    }
    Expect(driver, {In(back(kShared, 8)[0]).Yields({back(kClient, 8)[0], back(kClient, 8)[1]})});

    // A host that the inside only answered is no host that it talks with.
    const Endpoint stranger{Ipv4(198, 51, 100, 7), 4000};
    image.settings.pass_untranslated = 1;
    ShareOneAddress();
    Expect(driver, {Out(Udp(kClient, kServer)).Becomes(Udp(kShared, kServer)), In(back(kShared, 9)[1]).IsDropped(),
                    In(Tcp(stranger, {kInside, 80}, {.flags = kTcpSyn})).Passes(),
                    Out(Tcp({kInside, 80}, stranger, {.flags = kTcpSyn | kTcpAck}))
                        .Becomes(Tcp({kGateway, 80}, stranger, {.flags = kTcpSyn | kTcpAck}))});
    for (uint16_t id = 100; id < 400; ++id) {
        Expect(driver, {In(Fragments(Udp(stranger, {kGateway, 80}, data, id), 80)[1]).IsDropped()});
    }
    Expect(driver, {In(back(kShared, 9)[0]).Yields({back(kClient, 9)[0], back(kClient, 9)[1]})});
}

TEST_F(Nat, TranslatesWhatIcmpErrorsQuote) {
    ShareOneAddress();
    AssignStatically(Ipv4(10, 9, 0, 1), 15);
    AssignStatically(Ipv4(10, 9, 0, 2), 16);
    const uint32_t router = Ipv4(198, 51, 100, 1);
    const Endpoint twin{kNeighbour, kClient.port}, substitute{kGateway, kSubstitute};
    driver.Out(Udp(kClient, kServer));
    driver.Out(Udp(twin, kServer));
    const auto error = [](uint32_t from, uint32_t to, const Bytes& about, size_t length = 28) {
        return Icmp(from, to, kUnreachable, 0, Quote(about, length));
    };
    const auto redirect = [&](uint32_t to, uint32_t gateway) {
        return Icmp(router, to, kRedirect, gateway, Quote(Tcp({to, 1030}, kServer), 40));
    };
    Expect(
        driver,
        {In(error(router, kGateway, Udp(substitute, kServer))).Becomes(error(router, kNeighbour, Udp(twin, kServer))),
         Out(error(kNeighbour, kOutside, Udp(kServer, twin)))
             .Becomes(error(kGateway, kOutside, Udp(kServer, substitute))),
         In(redirect(Global(15), Global(16))).Becomes(redirect(Ipv4(10, 9, 0, 1), Ipv4(10, 9, 0, 2))),
         In(error(router, kGateway, Udp(substitute, {kOutside, 81}))).IsDropped(),
         In(error(router, kGateway, Udp(substitute, kServer), 27)).IsDropped(),
         In(error(router, Global(15), Udp({Global(15), 7}, kServer), 19)).IsDropped()});
}

// Passing untranslated is for hosts that no assignment covers.
TEST_F(Nat, RefusesAnErrorFromACoveredHostThatQuotesTooLittleToTranslate) {
    image.settings.pass_untranslated = 1;
    ShareOneAddress();
    AssignStatically(Ipv4(10, 9, 0, 1), 15);
    const auto error = [](uint32_t from) {
        return Out(Icmp(from, kOutside, kUnreachable, 0, Quote(Udp(kServer, {from, 7}), 27)));
    };
    Expect(driver,
           {error(kInside).IsDropped(), error(Ipv4(10, 9, 0, 1)).IsDropped(), error(Ipv4(172, 16, 0, 1)).Passes()});
    EXPECT_EQ(driver.NatCounts().outbound.failed, 2);
    // Nor because the datagram that it quotes was another's, as a router's report on one that it forwarded is.
    const Bytes forwarded = Udp(kServer, {Ipv4(192, 168, 7, 7), 7});
    Expect(driver, {Out(Icmp(kInside, kOutside, kUnreachable, 0, Quote(forwarded))).IsDropped()});
    EXPECT_EQ(driver.NatCounts().outbound.failed, 3);

    // Nor because the error came in fragments, whose first holds all that would have to be rewritten.
    for (const uint32_t host : {kInside, Ipv4(10, 9, 0, 1)}) {
        const Bytes about = Udp(kServer, {host, 40000}, std::string(572, 'q'));
        const Frames fragments = Fragments(Icmp(host, kOutside, kUnreachable, 0, Quote(about, 600)), 208);
        ASSERT_THAT(fragments, SizeIs(3));
        Expect(driver, {Out(fragments[0]).IsDropped()});
    }
    EXPECT_EQ(driver.NatCounts().outbound.failed, 5);
    // Nor in the later fragments, where the quote begins when the first holds no more than the message's header.
    for (const uint32_t host : {kInside, Ipv4(10, 9, 0, 1)}) {
        driver.Out(Udp({host, 40000}, kServer));
        const Frames fragments =
            Fragments(Icmp(host, kServer.address, kUnreachable, 0, Quote(Udp(kServer, {host, 40000}))), 8);
        ASSERT_THAT(fragments, SizeIs(5));
        for (const Bytes& fragment : fragments) Expect(driver, {Out(fragment).IsDropped()});
    }
    EXPECT_EQ(driver.NatCounts().outbound.failed, 15);

    // A host with an address of its own may forward for others: its report must not carry out the local address of
    // one that an assignment hides.
    AssignStatically(Ipv4(10, 9, 0, 2), 16);
    const auto report = [](uint32_t from, uint32_t forwarded_for) {
        return Icmp(from, kServer.address, kUnreachable, 0, Quote(Udp(kServer, {forwarded_for, 40000})));
    };
    const uint32_t router = Ipv4(10, 9, 0, 1), open = Ipv4(172, 16, 0, 1);
    for (const auto& [from, hidden] :
         {std::pair{router, kInside}, {router, Ipv4(10, 9, 0, 2)}, {kNeighbour, kInside}, {open, kInside}}) {
        Expect(driver, {Out(report(from, hidden)).IsDropped()});
    }
    Expect(driver, {Out(report(router, open)).Becomes(report(Global(15), open))});
    EXPECT_EQ(driver.NatCounts().outbound.failed, 19);
}

// The quote begins in the second fragment when the first holds no more than the message's header.
TEST_F(Nat, KeepsInTheLaterFragmentsOfAnErrorThatCouldNotBeTranslatedInAnyOrder) {
    image.settings.pass_untranslated = 1;
    AssignStatically(Ipv4(10, 9, 0, 1), 15);
    const auto error = [](uint32_t host) {
        return Fragments(Icmp(host, kServer.address, kUnreachable, 0, Quote(Udp(kServer, {host, 40000}))), 8);
    };
    // Sent last first.
    Frames fragments = error(Ipv4(10, 9, 0, 1));
    for (auto fragment = fragments.rbegin(); fragment != fragments.rend(); ++fragment) {
        Expect(driver, {Out(*fragment).IsDropped()});
    }
    // More errors under way at once than are remembered.
    AssignStatically(kInside, 16);
    for (uint8_t host = 17; host < 40; ++host) AssignStatically(Ipv4(10, 9, 0, host), host);
    Expect(driver, {Out(error(kInside)[0]).IsDropped()});
    for (uint8_t host = 17; host < 40; ++host) Expect(driver, {Out(error(Ipv4(10, 9, 0, host))[0]).IsDropped()});
    for (size_t later = 1; later < 5; ++later) Expect(driver, {Out(error(kInside)[later]).IsDropped()});

    // A long echo goes out whole, and an error that later takes its identification lets none of its fragments out.
    const auto echo = [](uint32_t from) {
        return Fragments(Icmp(from, kServer.address, kEchoRequest, 0, Bytes(1200, 'p')), 600);
    };
    const Frames sent = echo(kInside), translated = echo(Global(16));
    for (size_t i = 0; i < sent.size(); ++i) Expect(driver, {Out(sent[i]).Becomes(translated[i])});
    for (const Bytes& fragment : error(kInside)) Expect(driver, {Out(fragment).IsDropped()});
}

TEST_F(Nat, RewritesPortCommandsAndKeepsTheStreamInStep) {
    ShareOneAddress();
    driver.Out(Tcp({kNeighbour, 1025}, kServer));  // takes the port that will be announced
    const auto sends = [](uint32_t sequence, std::string_view text, uint32_t as_sequence, std::string_view as_text,
                          uint8_t flags = kTcpAck) {
        return Out(Tcp(kClient, kFtpServer, {.flags = flags, .sequence = sequence, .data = text}))
            .Becomes(Tcp(kShared, kFtpServer, {.flags = flags, .sequence = as_sequence, .data = as_text}));
    };
    const auto acknowledges = [](uint32_t number, uint32_t as_number) {
        return In(Tcp(kFtpServer, kShared, {.acknowledgement = number}))
            .Becomes(Tcp(kFtpServer, kClient, {.acknowledgement = as_number}));
    };
    const std::string local = "PORT 10,0,0,5,4,1\r\n", global = "PORT 192,0,2,1,239,0\r\n";
    const uint32_t start = 0xFFFFFFF0;  // the numbers wrap within the first command
    Expect(driver, {sends(start, local, start, global), sends(start, local, start, global), acknowledges(start, start),
                    acknowledges(start + 22, start + 19),
                    In(Tcp({kOutside, 20}, {kGateway, kSubstitute})).Becomes(Tcp({kOutside, 20}, {kInside, 1025})),
                    sends(start + 19, local, start + 22, global), sends(start + 38, "QUIT", start + 44, "QUIT"),
                    acknowledges(start + 48, start + 42), sends(start + 42, "", start + 48, "", kTcpRst),
                    sends(500, "", 500, "", kTcpSyn)});

    const std::string longer = local + std::string(30, ' ');
    Expect(driver, {Out(Fragments(Tcp(kClient, kFtpServer, {.data = longer}), 48)[0])
                        .Becomes(Fragments(Tcp(kShared, kFtpServer, {.data = longer}), 48)[0])});
}

// An outsider may open as many connections as it likes, and have each rewritten. The ones in use keep their deltas:
// a connection that finds no room is refused rather than another cut off.
TEST_F(Nat, KeepsTheDeltasOfConnectionsInUse) {
    AssignStatically(kInside, 15);
    const std::string passive = "227 Passive (10,0,0,5,8,0)\r\n", passive_as = "227 Passive (192,0,2,15,8,0)\r\n";
    const std::string port = "PORT 10,0,0,5,4,1\r\n", port_as = "PORT 192,0,2,15,4,1\r\n";
    struct Case {
        const char* rewritten;
        Endpoint local, (*remote)(int number);
        const std::string &text, &as_text;
    };
    const Case cases[] = {
        {"a server's replies",
         {kInside, 21},
         [](int n) {
             return Endpoint{kOutside, uint16_t(10000 + n)};
         },
         passive,
         passive_as},
        {"a client's commands",
         {kInside, 0},
         [](int n) {
             return Endpoint{Ipv4(198, 51, n >> 8, n & 0xFF), 21};
         },
         port,
         port_as},
    };
    for (const Case& rewrite : cases) {
        SCOPED_TRACE(rewrite.rewritten);
        const auto local = [&](int number) {
            return rewrite.local.port != 0 ? rewrite.local : Endpoint{kInside, uint16_t(20000 + number)};
        };
        const auto global = [&](int number) { return Endpoint{Global(15), local(number).port}; };
        const auto sends = [&](int number, uint32_t sequence, std::string_view text, uint32_t as_sequence,
                               std::string_view as_text, uint8_t flags = kTcpAck) {
            return Out(Tcp(local(number), rewrite.remote(number), {.flags = flags, .sequence = sequence, .data = text}))
                .Becomes(Tcp(global(number), rewrite.remote(number),
                             {.flags = flags, .sequence = as_sequence, .data = as_text}));
        };
        const int growth = static_cast<int>(rewrite.as_text.size() - rewrite.text.size());
        const uint32_t next = 1000 + rewrite.text.size();
        for (int number = 0; number < 4096; ++number) {
            ASSERT_THAT(driver.Out(Tcp(local(number), rewrite.remote(number), {.data = rewrite.text})), SizeIs(1));
        }
        driver.Wait(1);
        const uint32_t failed = driver.NatCounts().outbound.failed;
        Expect(driver, {Out(Tcp(local(4096), rewrite.remote(4096), {.data = rewrite.text})).IsDropped(),
                        sends(0, next, "NOOP\r\n", next + growth, "NOOP\r\n")});
        EXPECT_EQ(driver.NatCounts().outbound.failed, failed + 1);

        // One that has ended makes way; and, after the idle time, one that is no longer used.
        Expect(driver,
               {sends(1, next, "", next + growth, "", kTcpFin | kTcpAck),
                In(Tcp(rewrite.remote(1), global(1), {.flags = kTcpFin | kTcpAck, .acknowledgement = next + growth}))
                    .Becomes(Tcp(rewrite.remote(1), local(1), {.flags = kTcpFin | kTcpAck, .acknowledgement = next})),
                sends(4096, 1000, rewrite.text, 1000, rewrite.as_text),
                // A reset from outside may be forged.
                In(Tcp(rewrite.remote(2), global(2), {.flags = kTcpRst, .acknowledgement = next + growth}))
                    .Becomes(Tcp(rewrite.remote(2), local(2), {.flags = kTcpRst, .acknowledgement = next})),
                Out(Tcp(local(4097), rewrite.remote(4097), {.data = rewrite.text})).IsDropped()});
        driver.Wait(120);
        Expect(driver, {sends(0, next + 6, "NOOP\r\n", next + 6 + growth, "NOOP\r\n"),
                        sends(4097, 1000, rewrite.text, 1000, rewrite.as_text),
                        sends(0, next + 12, "NOOP\r\n", next + 12 + growth, "NOOP\r\n")});
        driver.Wait(200);
    }
}

// A full-size segment that its rewrite lengthens would be too long for the card: it leaves as two, and the stream
// stays in step.
TEST_F(Nat, SplitsASegmentThatItsRewriteMakesTooLongForTheCard) {
    ShareOneAddress();
    constexpr size_t kFullSize = kEthernetMtu - 40;
    const std::string filler(kFullSize - 22, 'x');
    const std::string local = "PORT 10,0,0,5,156,64\r\n" + filler, global = "PORT 192,0,2,1,156,64\r\n" + filler;
    Expect(driver, {Out(Tcp(kClient, kFtpServer, {.flags = kTcpAck | kTcpPsh, .data = local}))
                        .Becomes(Tcp(kShared, kFtpServer, {.data = std::string_view(global).substr(0, kFullSize)}))});
    driver.ReadyForFrame();
    EXPECT_THAT(driver.Emitted(), ElementsAre(Tcp(kShared, kFtpServer,
                                                  {.flags = kTcpAck | kTcpPsh,
                                                   .sequence = 1000 + kFullSize,
                                                   .data = std::string_view(global).substr(kFullSize)})));
    Expect(driver, {In(Tcp(kFtpServer, kShared, {.acknowledgement = 1000 + kFullSize + 1}))
                        .Becomes(Tcp(kFtpServer, kClient, {.acknowledgement = 1000 + kFullSize}))});
    EXPECT_EQ(driver.NatCounts().outbound, (NatCounters::Frames{2, 2, 0, 2, 0}));
}

TEST_F(Nat, RewritesAPassiveReplyThatShrinks) {
    const uint32_t server = Ipv4(192, 168, 100, 200);
    AssignStatically(server, 15);
    Expect(driver, {Out(Tcp({server, 21}, kServer, {.data = "227 Passive (192,168,100,200,8,0).\r\n"}))
                        .Becomes(Tcp({Global(15), 21}, kServer, {.data = "227 Passive (192,0,2,15,8,0).\r\n"}))});
    EXPECT_THAT(EventTypes(), ElementsAre(NatEventType::FtpPassiveRewritten, NatEventType::SourceTranslated));
}

TEST_F(Nat, TheAgentsMarkFollowsTheTranslation) {
    const uint32_t own = Ipv4(10, 0, 0, 1);
    ShareOneAddress();
    AssignStatically(own, 15);
    driver.Must(kIoctlNatSetIpsecValue, ByteWriter().U32(Global(15)).View());
    driver.Out(Tcp({kInside, 1500}, kServer));
    driver.Load(FwParams());
    Expect(driver, {In(Tcp(kServer, {Global(15), 1500})).Becomes(Tcp(kServer, {own, 1500})),
                    In(Ip(kOutside, Global(15), kProtocolIpsec, {})).Becomes(Ip(kOutside, own, kProtocolIpsec, {})),
                    In(Tcp(kServer, {kGateway, 1500})).IsDropped()});
}

TEST_F(Nat, LeavesTheAgentItsTunnelWhileAHostTalksToThePartner) {
    ShareOneAddress();
    driver.Must(kIoctlNatSetIpsecValue, ByteWriter().U32(kGateway).View());
    const auto sealed = [](uint32_t from, uint32_t to) { return Ip(from, to, kProtocolIpsec, Bytes(16)); };
    Expect(driver, {Out(Tcp(kClient, {kOutside, 1500})).Becomes(Tcp(kShared, {kOutside, 1500})),
                    PingAs(kInside, kGateway), In(sealed(kOutside, kGateway)).Passes()});

    // A host's own tunnel to another place still finds it.
    Expect(driver, {Out(sealed(kNeighbour, Global(10))).Becomes(sealed(kGateway, Global(10))),
                    In(sealed(Global(10), kGateway)).Becomes(sealed(Global(10), kNeighbour))});
}

TEST_F(Nat, RefusesAnImageWithCountsOutOfRange) {
    image.dynamic_ranges = {{}};
    const Bytes good = Encoded(EncodeNatTableImage, image);
    for (const Bytes& bad : {Patched(good, 4150, {41}), Patched(good, 4792, {9}), Patched(good, 4152 + 14, {4})}) {
        EXPECT_FALSE(driver.Call(kIoctlNatLoadTable, bad));
    }
    Expect(driver, {Ping(kInside).Passes()});

    image.settings.network_count = 5;
    image.settings.networks[1] = {Ipv4(203, 0, 113, 0), 0xFFFFFF00};
    image.static_table[1][1] = kNeighbour;
    AssignStatically(kInside, 15);
    Expect(driver, {PingAs(kInside, Global(15)), Ping(kNeighbour).IsDropped()});
}

}  // namespace
}  // namespace quorvane::test
