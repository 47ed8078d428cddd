#include "console/strategy/filter_properties.h"

#include <gmock/gmock.h>

#include "console/shell/address_objects.h"
#include "platform/address.h"
#include "tests/support/objects/store_test.h"

namespace quorvane::console {
namespace {

using namespace quorvane::test;
using testing::ElementsAre;

constexpr uint32_t kLan = Ipv4(10, 1, 0, 0);
constexpr uint32_t kSingle = Ipv4(10, 0, 0, 12);

class PropertiesTest : public StoreTest {
protected:
    Bytes Record() {
        Bytes record;
        store_.ReadObjectRecord(properties_.GetId(), RecordTag::Properties, record);
        return record;
    }
    StrategySettings Stored() { return LoadStrategyProperties(store_, properties_.GetId()).value().Settings(); }

    ObjectId lan_ = AddNetwork(store_, "LAN", kLan, 0xFFFF0000);
    CFilterProperties properties_{store_};
    StrategySettings& settings_ = properties_.Settings();
};

TEST_F(PropertiesTest, KeepsItsStoredLayout) {
    settings_.alert_destinations = {{kSingle, "noc"}};
    settings_.monitored_networks = {{lan_}, {.address = kSingle}};
    settings_.spoofing_networks = {{lan_}};
    settings_.syn_flood.probe_age = 77;
    ASSERT_EQ(properties_.ApplyChanges(), Result::Ok);
    Restart();
    EXPECT_EQ(Stored(), settings_);

    ByteWriter lists;
    lists.U16(1).Zeros(26).Append(Bytes{10, 0, 0, 12}).Zeros(2).Text("noc", 50);
    lists.U16(2).U16(5).U32(lan_).U16(0xFFFF).Append(Bytes{10, 0, 0, 12}).Zeros(6).U16(77).Zeros(14);
    const Bytes record = Record();
    EXPECT_EQ(Bytes(record.begin() + 84, record.end()), lists.Take());

    settings_.spoofing_networks.clear();
    ASSERT_EQ(properties_.ApplyChanges(), Result::Ok);
    EXPECT_EQ(Stored(), settings_);
}

TEST_F(PropertiesTest, OnlyTheWholeSynBlockMayBeMissing) {
    settings_.syn_flood.probe_age = 77;
    ASSERT_EQ(properties_.ApplyChanges(), Result::Ok);
    const Bytes whole = Record();
    const auto load_first = [&](size_t size) {
        store_.WriteObjectRecord(properties_.GetId(), RecordTag::Properties, ByteView(whole).first(size));
        return properties_.LoadObjectData(properties_.GetId());
    };
    for (const size_t size : {40, 84, 87, 100}) EXPECT_EQ(load_first(size), Result::BadData) << size;
    EXPECT_EQ(load_first(88), Result::Ok);
    EXPECT_EQ(settings_.syn_flood.probe_age, 30);
}

TEST_F(PropertiesTest, ExpandsItsListsForAnAgent) {
    CHost limited(store_);
    limited.SetAddress(kSingle);
    limited.SetTrafficControl({.enabled = true, .limit_bytes = 2048, .actions = 0x28, .suspend_minutes = 5});
    AddObject(limited, "LIMITED");
    AddHost(store_, "FREE", kLan + 1);
    settings_.monitored_networks = {{lan_}};
    settings_.spoofing_networks = {{.address = kSingle}};
    settings_.alert_destinations = {{kSingle, "noc"}};

    FirewallProperties sent;
    ASSERT_FALSE(properties_.ExpandNetworks(sent));
    EXPECT_THAT(sent.monitored_networks, ElementsAre(IpNetwork{kLan, 0xFFFF0000}));
    EXPECT_THAT(sent.spoofing_networks, ElementsAre(IpNetwork{kSingle, 0xFFFFFFFF}));
    EXPECT_THAT(sent.alert_receivers, ElementsAre(AlertReceiver{.address = kSingle}));
    EXPECT_THAT(sent.limited_hosts, ElementsAre(LimitedHost{kSingle, kSingle, 2048, 0x28, 5}));
}

TEST_F(PropertiesTest, ADeletedNetworkRefusesEitherList) {
    store_.RemoveObject(lan_);
    ASSERT_EQ(AddHost(store_, "HEIR", kSingle), lan_);
    for (auto* list : {&settings_.monitored_networks, &settings_.spoofing_networks}) {
        list->push_back({lan_});
        FirewallProperties sent;
        EXPECT_EQ(properties_.ExpandNetworks(sent).value().code, Result::BadData);
        list->clear();
    }
}

}  // namespace
}  // namespace quorvane::console
