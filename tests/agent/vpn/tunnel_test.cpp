// Two agents' keys and security associations, with the messages carried by hand.

#include <gmock/gmock.h>

#include "agent/vpn/protocol50_link.h"
#include "common/md5.h"
#include "protocol/hex_text.h"
#include "tests/agent/vpn/tunnel_end.h"
#include "tests/support/driver/packets.h"
#include "tests/support/manual_clock.h"

namespace quorvane::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::MatchesRegex;
using testing::StartsWith;

class KeyExchange : public testing::Test {
protected:
    static CryptProperties Shown(const TunnelEnd& end) {
        CryptProperties properties = end.properties;
        end.keys.FillInKeys(properties);
        return properties;
    }
    bool BHasKeyOfA() const {
        const VpnPartnerItem partner = Shown(b_).partners[0];
        return partner.key_known && partner.key_digest == Shown(a_).key_digest && partner.provider_mask == 1;
    }

    ManualClock clock_;
    TunnelEnd a_{clock_, SiteA()};
    TunnelEnd b_{clock_, SiteB()};
};

TEST_F(KeyExchange, AnAnnouncementIsLaidOutAsPartnersExpect) {
    const auto [message, partners] = a_.keys.Announce();
    EXPECT_THAT(partners, ElementsAre(kSiteB));
    EXPECT_THAT(HexText(message), StartsWith("C3C3C3C3C3C3C3A40088"
                                             "0D01000434000000"
                                             "0A010004C0000201"
                                             "0C03006AFE03EAF3"));
    EXPECT_FALSE(b_.keys.HandleResolution(message));
    EXPECT_TRUE(BHasKeyOfA());
}

TEST_F(KeyExchange, RefusalsRaiseTheirAlertsAndCostNoKey) {
    a_.Tell(b_);
    const auto forged = [](uint32_t sender, const char* vpn_id, uint32_t providers, const Bytes& blob) {
        const Md5Digest digest = Get_Digest(ByteWriter().BigU32(7).FullText(vpn_id, 16).View());
        auto key = crypto::SessionKey::Derive(crypto::Cipher::Rc4, digest).value();
        return *EncodePartnerResolution({7, sender, *key.Encrypt(*EncodePublicKeyMessage({providers, blob}))});
    };
    const Bytes blob = crypto::KeyPair::Generate()->PublicKeyBlob();
    const auto alert = [](uint32_t source, AlertId id) {
        return AlertRecord{.source = source, .action = 128, .id = id};
    };
    const std::pair<Bytes, std::optional<AlertRecord>> cases[] = {
        {forged(9, "site-a", 1, blob), alert(9, AlertId::KeyExchangeFromStranger)},
        {forged(kSiteA, "site-x", 1, blob), alert(kSiteA, AlertId::WrongVpnId)},
        {forged(kSiteA, "site-a", 2, blob), alert(kSiteA, AlertId::IncompatibleCryptoProvider)},
        {forged(kSiteA, "site-a", 1, Bytes(84)), std::nullopt},
        {Patched(forged(kSiteA, "site-a", 1, blob), 10, {14}), std::nullopt},
    };
    for (const auto& [message, raised] : cases) {
        EXPECT_EQ(b_.keys.HandleResolution(message), raised);
        EXPECT_TRUE(BHasKeyOfA());
    }
}

TEST_F(KeyExchange, ANewVpnIdIsAnnouncedAtOnce) {
    a_.keys.LoadPartners({.vpn_id = "typo", .address = kSiteA});
    EXPECT_EQ(a_.Tell(b_), AlertId::WrongVpnId);
    EXPECT_FALSE(b_.keys.KeyOf(kSiteA));
    a_.keys.LoadPartners(SiteA());
    EXPECT_EQ(a_.Tell(b_), AlertId::None);
    EXPECT_TRUE(BHasKeyOfA());
}

TEST_F(KeyExchange, RecordedAnnouncementsNeitherDisplaceAKeyNorShutItOut) {
    const Bytes yesterdays = a_.keys.Announce().message;
    clock_.Advance(24h);
    Bytes altered = a_.keys.Announce().message;
    altered[altered.size() - 20] ^= 1;  // in the modulus

    const auto attack = [&] {
        for (const Bytes& message : {yesterdays, altered}) EXPECT_FALSE(b_.keys.HandleResolution(message));
    };
    attack();
    EXPECT_FALSE(BHasKeyOfA());
    for (int period = 1; period < 8; ++period) {
        clock_.Advance(30s);
        a_.Tell(b_);
        if (period < 3) continue;
        attack();
        EXPECT_TRUE(BHasKeyOfA()) << period;
    }

    // The same as a partner that has restarted with its clock set back.
    const auto abandoned = b_.keys.KeyOf(kSiteA);
    clock_.Advance(90s);
    b_.keys.HandleResolution(yesterdays);
    EXPECT_NE(b_.keys.KeyOf(kSiteA), abandoned);
}

TEST_F(KeyExchange, KeysAreRenewedDailyAndForgottenAfterADayAndAHalf) {
    a_.Tell(b_);
    const auto accepted = b_.keys.KeyOf(kSiteA);
    const PublicKeyDigest first = Shown(a_).key_digest;
    clock_.Advance(12h);
    a_.Tell(b_);
    EXPECT_EQ(b_.keys.KeyOf(kSiteA), accepted);
    clock_.Advance(1s);
    a_.Tell(b_);
    EXPECT_NE(b_.keys.KeyOf(kSiteA), accepted);
    EXPECT_EQ(Shown(a_).key_digest, first);

    clock_.Advance(12h);
    a_.Tell(b_);
    EXPECT_NE(Shown(a_).key_digest, first);
    clock_.Advance(36h);
    b_.keys.Announce();
    EXPECT_TRUE(BHasKeyOfA());
    clock_.Advance(1s);
    b_.keys.Announce();
    EXPECT_EQ(Shown(b_).partners, SiteB().partners);
}

class Tunnel : public KeyExchange, public testing::WithParamInterface<uint16_t> {
protected:
    Tunnel() {
        a_.Tell(b_);
        b_.Tell(a_);
    }

    Bytes Send(uint16_t port = 1000) { return a_.send.Encipher({{rule_, port, 53}, datagram_}).value_or(Bytes()); }
    bool Arrives(const Bytes& message) { return b_.receive.Decipher(message, kSiteA) == datagram_; }
    static AssociationId IdOf(const Bytes& message) { return DecodeEncipheredFrame(message).value().association; }

    // How many messages it takes until one gets through.
    int SendUntilOneArrives(TunnelEnd& receiver) {
        int count = 1;
        while (count < 20 && receiver.receive.Decipher(Send(), kSiteA) != datagram_) ++count;
        return count;
    }

    static Bytes Forged(const Bytes& message, const std::function<void(EncipheredFrame&)>& change) {
        EncipheredFrame frame = DecodeEncipheredFrame(message).value();
        change(frame);
        return EncodeEncipheredFrame(frame).value();
    }

    void Pass(Milliseconds time) {
        clock_.Advance(time);
        a_.send.AuditIfDue();
        b_.receive.AuditIfDue();
    }

    RuleEncryption rule_{.algorithm = GetParam(), .lifetime = 5, .partner = kSiteB};
    Bytes datagram_ = DatagramOf(Udp({Ipv4(10, 1, 0, 5), 1000}, {Ipv4(10, 2, 0, 5), 53}, "secret"));
};
INSTANTIATE_TEST_SUITE_P(Algorithms, Tunnel, testing::Values(kAlgorithmRc2, kAlgorithmRc4));

TEST_P(Tunnel, TheKeyTravelsInTheFirstSevenMessagesAndThenInEveryEighth) {
    const Bytes first = Send();
    EXPECT_THAT(
        HexText(first),
        MatchesRegex(fmt::format("C3C3C3C3C3C3C301....13030010.{{32}}0D010004340000000E010004C0000201090100040000000{}"
                                 "060300080{{16}}1003004C.{{152}}0803.*",
                                 GetParam())));
    EXPECT_EQ(first.size(), 150 + (GetParam() == kAlgorithmRc4 ? 34 : 40));
    EXPECT_EQ(AsText(first).find("secret"), std::string_view::npos);

    std::vector<int> with_key;
    for (int number = 2; number <= 24; ++number) {
        const Bytes message = Send();
        if (message.size() == first.size()) with_key.push_back(number);
        EXPECT_EQ(IdOf(message), IdOf(first));
        if (number >= 8) {
            EXPECT_EQ(Arrives(message), number >= 15) << number;
        }
    }
    EXPECT_THAT(with_key, ElementsAre(2, 3, 4, 5, 6, 7, 15, 23));
    EXPECT_NE(IdOf(Send(1001)), IdOf(first));
}

TEST_P(Tunnel, NothingIsSentOrTakenWithoutAPartnersKey) {
    const Bytes message = Send();
    EXPECT_FALSE(Arrives(Forged(message, [](EncipheredFrame& frame) { frame.sender = 9; })));
    b_.keys.LoadPartners(SiteB());
    EXPECT_FALSE(Arrives(message));

    rule_.partner = 9;  // the flow must not go on under its association with the former partner
    EXPECT_EQ(Send(), Bytes());
    rule_ = {.algorithm = 3, .partner = kSiteB};
    EXPECT_EQ(Send(), Bytes());
}

TEST_P(Tunnel, AFlowOutlivesReloadsRenewalsAndAPartnersRestart) {
    EXPECT_TRUE(Arrives(Send()));
    a_.keys.LoadPartners(SiteA());
    b_.keys.LoadPartners(SiteB());
    EXPECT_TRUE(Arrives(Send()));
    b_.Tell(a_);

    clock_.Advance(24h);
    b_.keys.Announce();  // which A does not hear
    a_.Tell(b_);
    EXPECT_TRUE(Arrives(Send(1001)));

    clock_.Advance(1s);
    TunnelEnd restarted(clock_, SiteB());
    a_.Tell(restarted);
    EXPECT_EQ(SendUntilOneArrives(restarted), 20);
    restarted.Tell(a_);
    EXPECT_LE(SendUntilOneArrives(restarted), 8);
}

TEST_P(Tunnel, AuditsDeleteIdleAndOutlivedAssociations) {
    const Bytes idle = Send(1001);
    const Bytes keyless = Forged(idle, [](EncipheredFrame& frame) { frame.session_key = {}; });
    const AssociationId busy = IdOf(Send());
    EXPECT_TRUE(Arrives(idle));
    Pass(180s);
    EXPECT_EQ(IdOf(Send()), busy);
    EXPECT_TRUE(Arrives(keyless));
    Pass(179s);
    EXPECT_EQ(IdOf(Send()), busy);  // its five minutes are over, but only an audit notices
    Pass(2s);
    EXPECT_NE(IdOf(Send()), busy);
    EXPECT_FALSE(Arrives(keyless));

    rule_.lifetime = 600;
    const AssociationId long_lived = IdOf(Send(1002));
    Pass(181s);
    EXPECT_NE(IdOf(Send(1002)), long_lived);
}

TEST_P(Tunnel, ForgeriesWithALiveIdAreDroppedAndLeaveTheTunnelUp) {
    const Bytes live = Send();
    EXPECT_TRUE(Arrives(live));
    const Bytes junk(76, 1);
    const Bytes huge(6000, 1);
    const EncipheredFrame real = DecodeEncipheredFrame(live).value();
    const auto with_sizes = [&](size_t id, size_t vector) {
        Bytes padded = ToBytes(real.association);
        padded.resize(id);
        TlvWriter out;
        out.String(19, padded).U32(13, real.key_number).U32(14, kSiteA).U32(9, GetParam()).String(6, Bytes(vector));
        return out.String(8, real.datagram).TlvPutHeader(TlvCode::EncipheredFrame).value();
    };
    for (const Bytes& forged : {
             Forged(live, [&](EncipheredFrame& frame) { frame.datagram = huge; }),
             Forged(live, [&](EncipheredFrame& frame) { frame.datagram = {}; }),
             Forged(live, [&](EncipheredFrame& frame) { frame.algorithm = 3; }),
             Forged(live, [&](EncipheredFrame& frame) { ++frame.key_number, frame.session_key = junk; }),
             with_sizes(15, 8),
             with_sizes(16, 7),
             with_sizes(16, 9),
             Bytes(live.begin(), live.end() - 1),
         }) {
        EXPECT_FALSE(b_.receive.Decipher(forged, kSiteA));
        EXPECT_TRUE(Arrives(with_sizes(17, 8)));
    }
}

TEST_P(Tunnel, AKeyRecordedFromAnotherFlowCostsNoDatagram) {
    const auto replay = [&](uint16_t port, const AssociationId& id) {
        b_.receive.Decipher(Forged(Send(port), [&](EncipheredFrame& frame) { frame.association = id; }), kSiteA);
    };
    const auto keyless = [&](uint16_t port) {
        return Forged(Send(port), [](EncipheredFrame& frame) { frame.session_key = {}; });
    };
    const Bytes live = Send(1000);
    EXPECT_TRUE(Arrives(live));
    for (const uint16_t other : {2000, 2001}) {
        replay(other, IdOf(live));
        EXPECT_TRUE(Arrives(keyless(1000)));
    }

    const Bytes overtaken = Send(1001);
    replay(2000, IdOf(overtaken));
    EXPECT_TRUE(Arrives(overtaken));
    EXPECT_TRUE(Arrives(keyless(1001)));
}

// Without an integrity check, a recorded message can be sent again from anywhere, and its datagram's addresses
// changed: only the partner's address sends, and only from the networks of its tunnels.
TEST_P(Tunnel, TakesADatagramOnlyFromThePartnerAndFromTheNetworksOfItsTunnels) {
    constexpr uint32_t kStranger = Ipv4(192, 0, 2, 9);
    const Bytes first = Send();
    EXPECT_FALSE(b_.receive.Decipher(first, kStranger));
    EXPECT_TRUE(Arrives(first));
    EXPECT_FALSE(b_.receive.Decipher(Send(), kStranger));

    const Bytes inside = datagram_;
    for (const uint32_t source : {Ipv4(10, 3, 0, 3), Ipv4(10, 2, 0, 3)}) {
        datagram_ = DatagramOf(Udp({source, 1000}, {Ipv4(10, 2, 0, 5), 53}, "secret"));
        EXPECT_FALSE(Arrives(Send())) << hostadtoa(source);
    }
    datagram_ = DatagramOf(Udp({Ipv4(10, 2, 0, 5), 53}, {Ipv4(10, 1, 0, 5), 1000}, "secret"));
    EXPECT_TRUE(Arrives(Send())) << "the tunnel's rule read the other way";
    datagram_ = inside;
    EXPECT_TRUE(Arrives(Send()));
    b_.receive.SetTunnelNetworks({});  // a strategy without encryption rules for A
    EXPECT_FALSE(Arrives(Send()));
}

TEST_P(Tunnel, ADatagramTooLongForTheDriverIsDropped) {
    datagram_.resize(5121);
    EXPECT_EQ(Send(), Bytes());
    datagram_.resize(5120);
    const Bytes message = Send();
    EXPECT_TRUE(Arrives(message));

    auto key = b_.keys.ImportSessionKey(DecodeEncipheredFrame(message)->session_key).value();
    for (const size_t size : {5144, 5145}) {
        Bytes longer = datagram_;
        longer.resize(size);
        const Bytes enciphered = key.Encrypt(longer).value();
        const Bytes forged = Forged(message, [&](EncipheredFrame& frame) { frame.datagram = enciphered; });
        EXPECT_EQ(b_.receive.Decipher(forged, kSiteA).has_value(), size == 5144);
    }
}

TEST(AssociationTable, AFullOneGivesUpTheLongestIdle) {
    struct Entry {
        agent::Seconds last_use;
    };
    std::map<size_t, Entry> table;
    while (table.size() < agent::kMaxAssociations) table.emplace(table.size(), Entry{table.size() % 2 == 0 ? 9s : 8s});
    agent::MakeRoom(table);
    agent::MakeRoom(table);
    EXPECT_EQ(table.size(), agent::kMaxAssociations / 2);
    EXPECT_TRUE(table.contains(0));
}

TEST(Protocol50, AMessageBeginsAfterTheWholeIpHeader) {
    const Bytes plain = DatagramOf(Ip(kSiteA, kSiteB, kProtocolIpsec, AsBytes("opt.123456789")));
    EXPECT_EQ(AsText(agent::MessageIn(plain).value()), "opt.123456789");
    const Bytes with_options = Patched(plain, 0, {0x46});
    EXPECT_EQ(AsText(agent::MessageIn(with_options).value()), "123456789");
    EXPECT_FALSE(agent::MessageIn(ByteView(plain).first(28)));
    EXPECT_FALSE(agent::MessageIn(Patched(plain, 0, {0x4F})));
}

}  // namespace
}  // namespace quorvane::test
