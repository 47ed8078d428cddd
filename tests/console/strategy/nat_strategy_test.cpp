#include "console/strategy/nat_strategy.h"

#include <tuple>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "console/shell/address_objects.h"
#include "platform/address.h"
#include "tests/support/objects/store_test.h"

namespace quorvane::console {
namespace {

using namespace quorvane::test;
using testing::ElementsAre;
using testing::HasSubstr;

class NatStrategyTest : public StoreTest {
protected:
    NatStrategyTest() { strategy_.SetName("NAT1"); }

    NatObject Host(uint32_t address) { return {AddHost(store_, hostadtoa(address), address), ObjectType::Host}; }
    NatObject Range(uint32_t first, uint32_t last) {
        return {AddRange(store_, hostadtoa(first), first, last), ObjectType::Range};
    }
    CNATStrg Stored() { return LoadObject<CNATStrg>(store_, strategy_.GetId()).value(); }
    Bytes Record() {
        Bytes record;
        store_.ReadObjectRecord(strategy_.GetId(), RecordTag::NatStrategy, record);
        return record;
    }

    CNATStrg strategy_{store_};
    std::vector<NatAssignment>& statics_ = strategy_.GetAssignments(NatList::Static);
    std::vector<NatAssignment>& dynamics_ = strategy_.GetAssignments(NatList::Dynamic);
    std::vector<NatAssignment>& singles_ = strategy_.GetAssignments(NatList::OneAddress);
    NatObject local_ = Host(Ipv4(10, 0, 1, 10));
};

TEST_F(NatStrategyTest, IsStoredAndBuiltForAnAgent) {
    const NatObject lan{AddNetwork(store_, "LAN", Ipv4(10, 0, 2, 0), 0xFFFFFF00), ObjectType::Network};
    statics_ = {{local_, Host(Ipv4(198, 51, 100, 7))},
                {.local = Host(Ipv4(10, 0, 1, 11)), .global = Host(Ipv4(192, 0, 2, 10)), .comment = "web"}};
    dynamics_ = {{lan, Range(Ipv4(192, 0, 2, 100), Ipv4(192, 0, 2, 110)), NatAssignment::kHighPriority, true, "c"}};
    singles_ = {{lan, Host(Ipv4(203, 0, 113, 1))}};
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    Restart();

    for (const NatList list : kNatLists) EXPECT_EQ(Stored().GetAssignments(list), strategy_.GetAssignments(list));
    EXPECT_EQ(Record().size(), 90 + 9 + (9 + 3) + (15 + 1) + 8);
    NatEntries entries;
    ASSERT_FALSE(Stored().BuildEntries(entries));
    EXPECT_EQ(entries.settings.network_count, 2);
    EXPECT_EQ(entries.settings.networks[1], (IpNetwork{Ipv4(192, 0, 2, 0), 0xFFFFFF00}));
    EXPECT_THAT(entries.statics,
                ElementsAre(NatStaticEntry{Ipv4(10, 0, 1, 10), 7, 0}, NatStaticEntry{Ipv4(10, 0, 1, 11), 10, 1}));
    EXPECT_THAT(entries.dynamics,
                ElementsAre(NatDynamicRange{Ipv4(10, 0, 2, 1), Ipv4(10, 0, 2, 254), 100, 110, 12, 1, 1}));
    EXPECT_THAT(entries.one_addresses,
                ElementsAre(NatSingleRange{Ipv4(10, 0, 2, 1), Ipv4(10, 0, 2, 254), Ipv4(203, 0, 113, 1)}));

    const Bytes whole = Record();
    store_.WriteObjectRecord(strategy_.GetId(), RecordTag::NatStrategy, ByteView(whole).first(whole.size() - 1));
    EXPECT_EQ(strategy_.LoadObjectData(strategy_.GetId()), Result::BadData);
}

TEST_F(NatStrategyTest, OnlyALoneEmptyLineIsForgiven) {
    dynamics_.resize(1);
    singles_.resize(1);
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    EXPECT_EQ(Record().size(), 90);

    const auto fault = [&] { return strategy_.CheckAssignments().value().refusal.text; };
    singles_.resize(2);
    EXPECT_EQ(fault(), "Invalid single-address assignment in line 1.  Local object missing.");
    dynamics_ = {{local_, {local_.id, ObjectType::Range}}};
    EXPECT_EQ(fault(), "Invalid dynamic assignment in line 1.  Global object missing.");
    statics_.resize(1);
    EXPECT_EQ(fault(), "Invalid static assignment in line 1.  Local object missing.");
}

TEST_F(NatStrategyTest, HoldsFourGlobalNetworksWithoutGaps) {
    for (uint8_t network = 1; network <= 4; ++network)
        statics_.push_back({Host(Ipv4(10, 0, 1, network)), Host(Ipv4(192, 0, network, 1))});
    dynamics_ = {{local_, Host(Ipv4(192, 0, 4, 2))}, {local_, Host(Ipv4(192, 0, 5, 1))}};
    EXPECT_NE(strategy_.ApplyChanges(), Result::Ok);
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("\" 192.0.5.1 \" belongs to a new global network")));

    // The fourth network stays in use by a dynamic assignment; the first becomes free.
    strategy_.ReleaseGlobalAddress(statics_[3].global);
    EXPECT_TRUE(strategy_.AddGlobalAddress(dynamics_[1].global));
    strategy_.ReleaseGlobalAddress(statics_[0].global);
    EXPECT_FALSE(strategy_.AddGlobalAddress(dynamics_[1].global));

    statics_.clear();
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    EXPECT_EQ(strategy_.GetMainSettings().network_count, 2);
    EXPECT_EQ(strategy_.GetMainSettings().networks[0].address, Ipv4(192, 0, 4, 0));
}

TEST_F(NatStrategyTest, AnOversizedStrategyLeavesTheStoredOneAlone) {
    const NatObject global = Host(Ipv4(192, 0, 2, 10));
    statics_ = {{local_, global}};
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    const Bytes before = Record();

    constexpr size_t kMostStatics = 256;  // as many as the editor takes
    statics_.clear();
    for (size_t i = 0; i < kMostStatics; ++i) {
        const auto octet = static_cast<uint8_t>(i);
        statics_.push_back({.local = Host(Ipv4(10, 0, 3, octet)),
                            .global = Host(Ipv4(192, 0, 3, octet)),
                            .comment = std::string(NatAssignment::kMaxComment, 'c')});
    }
    EXPECT_EQ(strategy_.ApplyChanges(), Result::RecordTooLarge);
    EXPECT_THAT(messages_.Take(), ElementsAre("The object is too large to be stored: its data exceed 65535 bytes."));
    EXPECT_EQ(Record(), before);
}

// A static translation is one to one, as the picker keeps it: a host moved onto the address of another line's host
// since the save is refused by Save and by the installation, on either side.
TEST_F(NatStrategyTest, AHostMovedOntoAnotherStaticLinesAddressIsRefused) {
    const NatObject second_local = Host(Ipv4(10, 0, 1, 11));
    const NatObject second_global = Host(Ipv4(192, 0, 2, 11));
    statics_ = {{local_, Host(Ipv4(192, 0, 2, 10))}, {second_local, second_global}};
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    const Bytes saved = Record();

    for (const auto& [moved, address, named] : {std::tuple{second_local, Ipv4(10, 0, 1, 10), "10.0.1.10"},
                                                std::tuple{second_global, Ipv4(192, 0, 2, 10), "192.0.2.10"}}) {
        SCOPED_TRACE(named);
        CHost host = LoadObject<CHost>(store_, moved.id).value();
        const uint32_t before = host.GetAddress();
        host.SetAddress(address);
        ASSERT_EQ(host.SaveObjectData(), Result::Ok);
        const std::string refusal = fmt::format(
            "Invalid static assignment in line 2.  The object \"{}\" has already been specified in another "
            "assignment.",
            named);
        NatEntries entries;
        EXPECT_EQ(Stored().BuildEntries(entries).value().text, refusal);
        EXPECT_NE(Stored().ApplyChanges(), Result::Ok);
        EXPECT_THAT(messages_.Take(), ElementsAre(refusal));
        EXPECT_EQ(Record(), saved);
        host.SetAddress(before);
        ASSERT_EQ(host.SaveObjectData(), Result::Ok);
    }
}

TEST_F(NatStrategyTest, AnObjectChangedSinceTheSaveStopsTheInstallation) {
    statics_ = {{local_, Host(Ipv4(192, 0, 2, 10))}};
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    NatEntries entries;

    CHost moved = LoadObject<CHost>(store_, statics_[0].global.id).value();
    moved.SetAddress(Ipv4(192, 0, 3, 10));
    moved.SaveObjectData();
    EXPECT_THAT(Stored().BuildEntries(entries).value().text, HasSubstr("moved to another network"));

    // A global network widened beyond /24 would be sent as the /24 of its first address.
    const NatObject network{AddNetwork(store_, "NET", Ipv4(192, 0, 0, 0), 0xFFFFFF00), ObjectType::Network};
    statics_.clear();
    dynamics_ = {{local_, network}};
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    ASSERT_FALSE(Stored().BuildEntries(entries));
    CNetWork widened = LoadObject<CNetWork>(store_, network.id).value();
    widened.SetNetwork(widened.GetAddress(), 0xFFFF0000);
    widened.SaveObjectData();
    const std::string wider =
        "Invalid dynamic assignment in line 1.  The network object \" NET \" is wider than a global network, whose "
        "mask is 255.255.255.0, and therefore cannot be a global object.";
    EXPECT_EQ(Stored().BuildEntries(entries).value().text, wider);
    // Save refuses it as the picker does, and says why.
    CNATStrg resaved = Stored();
    EXPECT_EQ(resaved.ApplyChanges(), Result::IncompleteRule);
    EXPECT_THAT(messages_.Take(), ElementsAre(wider));
    // Also where the widened network's first address lies in another /24 than the one saved.
    widened.SetNetwork(Ipv4(192, 0, 7, 128), 0xFFFFFF80);
    widened.SaveObjectData();
    ASSERT_EQ(Stored().ApplyChanges(), Result::Ok);
    widened.SetNetwork(Ipv4(192, 0, 0, 0), 0xFFFF0000);
    widened.SaveObjectData();
    EXPECT_EQ(Stored().BuildEntries(entries).value().text, wider);
    // One whose mask leaves gaps would lend addresses that are not its own.
    widened.SetNetwork(widened.GetAddress(), 0xFFFFFF01);
    widened.SaveObjectData();
    EXPECT_EQ(Stored().BuildEntries(entries).value().text,
              "Invalid dynamic assignment in line 1.  The mask of the network object \" NET \" leaves gaps between its "
              "addresses, and therefore it cannot be a global object.");

    store_.RemoveObject(local_.id);
    EXPECT_THAT(Stored().BuildEntries(entries).value().text, HasSubstr("Local object missing."));
}

}  // namespace
}  // namespace quorvane::console
