#include <gmock/gmock.h>

#include "console/shell/address_objects.h"
#include "console/shell/agent.h"
#include "console/shell/agent_keys.h"
#include "console/shell/group.h"
#include "console/shell/service.h"
#include "console/shell/user.h"
#include "platform/address.h"
#include "tests/support/objects/store_test.h"

namespace quorvane::console {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// An object of any type, with a spoofing list.
class PlainObject : public CBaseObject {
public:
    explicit PlainObject(ObjectStore& store, ObjectType type = ObjectType::Properties) : CBaseObject(store, type) {}
    void FillDataBuffer(ByteWriter& out) const override { out.U8(1); }
    void DecodDataBuffer(ByteReader&) override {}
    void FillSpoofingBuffer(ByteWriter& out) const override { out.Append(networks); }
    void DecodSpoofingBuffer(ByteReader& in) override { networks = ToBytes(in.Rest()); }

    Bytes networks;
};

class ObjectsTest : public StoreTest {
protected:
    Bytes RecordOf(ObjectId id) {
        Bytes record;
        store_.ReadObjectRecord(id, GetObjectTypeRecord(store_.GetObjectType(id)), record);
        return record;
    }
};

TEST_F(ObjectsTest, NameRulesDependOnTheType) {
    const struct {
        ObjectType type;
        std::string name;
        std::string refusal;
    } kCases[] = {
        {ObjectType::Host, "", "This object has no name."},
        {ObjectType::Properties, "   ", "This object has no name."},
        {ObjectType::Host, "First Host", ""},
        {ObjectType::Host, "first host ", "Object \"first host \" already exists. Choose another name."},
        {ObjectType::Network, "First Host", ""},
        {ObjectType::Host, "con", ""},
        {ObjectType::Filter, "con", "The object name is invalid."},
        {ObjectType::Host, "a\nb", "The object name is invalid."},
        {ObjectType::NatStrategy, "a|b", "The character ' | ' may not be used in the object name."},
        {ObjectType::UdpService, "my dns", "The character '   ' may not be used in the object name."},
    };
    for (const auto& [type, name, refusal] : kCases) {
        SCOPED_TRACE(name);
        PlainObject object(store_, type);
        object.SetName(name);
        EXPECT_EQ(object.ApplyChanges() == Result::Ok, refusal.empty());
        EXPECT_EQ(object.IsStored(), refusal.empty());
        EXPECT_EQ(messages_.Take(), refusal.empty() ? std::vector<std::string>{} : std::vector{refusal});
    }
}

TEST_F(ObjectsTest, RenamingIsCheckedAndStoredAndKeepsTheNotes) {
    AddHost(store_, "mail", 1);
    CHost web(store_);
    web.SetNotes("line one\r\nline two");
    const ObjectId id = AddObject(web, "web");

    CHost host = *LoadObject<CHost>(store_, id);
    host.SetName("MAIL");
    EXPECT_EQ(host.ApplyChanges(), Result::NameExists);
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("already exists")));
    EXPECT_EQ(AddObject(host, "www"), id);
    Restart();
    EXPECT_EQ(store_.GetObjectName(id), "www");
    EXPECT_EQ(LoadObject<CHost>(store_, id)->GetNotes(), "line one\r\nline two");
}

TEST_F(ObjectsTest, PropertiesGetADefaultNameAndAnEmptiedSpoofingListStaysEmpty) {
    PlainObject properties(store_);
    properties.networks = {1, 2, 3};
    const ObjectId id = AddObject(properties, "");
    EXPECT_EQ(store_.GetObjectName(id), "ObjAP1");
    EXPECT_THAT(LoadObject<PlainObject>(store_, id)->networks, ElementsAre(1, 2, 3));
    properties.networks.clear();
    properties.SaveObjectData();
    EXPECT_THAT(LoadObject<PlainObject>(store_, id)->networks, IsEmpty());
}

TEST_F(ObjectsTest, OnlyCutOffLinesRemoveAnObjectOnLoading) {
    const ObjectId id = AddHost(store_, "host", 1);
    EXPECT_EQ(CRange(store_).LoadObjectData(id), Result::InvalidObject);

    store_.WriteObjectRecord(id, RecordTag::Host, Bytes{10, 0, 0, 1, 'a'});
    EXPECT_EQ(CHost(store_).LoadObjectData(id), Result::BadData);
    store_.DeleteObjectRecord(id, RecordTag::Host);
    CHost host(store_);
    EXPECT_EQ(host.LoadObjectData(id), Result::Ok);

    host.SaveObjectData();
    store_.SetSetting("Host1", "DataHDesc01", "0,0");
    EXPECT_EQ(CHost(store_).LoadObjectData(id), Result::BadData);
    EXPECT_FALSE(store_.IsObjectIdUsed(id));
    EXPECT_EQ(host.SaveObjectData(), Result::IdNotInUse);
}

TEST_F(ObjectsTest, AHostsTrafficLimitCoversItsAddressOnceLoaded) {
    CHost host(store_);
    host.SetAddress(Ipv4(10, 1, 1, 5), "mx");
    host.SetTrafficControl({.enabled = true, .actions = TrafficControl::kSuspend, .suspend_minutes = 15});
    const ObjectId id = AddObject(host, "mail");
    EXPECT_EQ(RecordOf(id),
              (Bytes{10, 1, 1, 5, 'm', 'x', 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 32, 0, 15, 0}));

    const CHost loaded = *LoadObject<CHost>(store_, id);
    EXPECT_EQ(loaded.GetHostName(), "mx");
    EXPECT_EQ(loaded.GetTrafficControl().covered, (AddressRange{Ipv4(10, 1, 1, 5), Ipv4(10, 1, 1, 5)}));
}

TEST_F(ObjectsTest, NetworksGiveTheirHostsAndAMaskedRule) {
    const struct {
        uint32_t address, mask;
        AddressRange hosts;
    } kCases[] = {
        {Ipv4(192, 168, 1, 5), Ipv4(255, 255, 255, 0), {Ipv4(192, 168, 1, 1), Ipv4(192, 168, 1, 254)}},
        {Ipv4(10, 0, 0, 4), Ipv4(255, 255, 255, 252), {Ipv4(10, 0, 0, 5), Ipv4(10, 0, 0, 6)}},
        {Ipv4(10, 0, 0, 7), Ipv4(255, 255, 255, 254), {Ipv4(10, 0, 0, 6), Ipv4(10, 0, 0, 7)}},
        {Ipv4(10, 0, 0, 5), Ipv4(255, 255, 255, 255), {Ipv4(10, 0, 0, 5), Ipv4(10, 0, 0, 5)}},
    };
    for (const auto& [address, mask, hosts] : kCases) {
        SCOPED_TRACE(hostadtoa(mask));
        const ObjectId id = AddNetwork(store_, hostadtoa(mask), address, mask);
        EXPECT_EQ(GetNetworkRange(store_, id), hosts);
        EXPECT_EQ(LoadObject<CNetWork>(store_, id)->GetAddress(), address);
        AgentRule rule;
        LoadAddressObject(store_, id)->FillAgentRule(RuleSide::Destination, rule);
        EXPECT_TRUE(rule.destination.Contains(hosts.first) && rule.destination.Contains(hosts.last));
        EXPECT_FALSE(rule.destination.Contains(hosts.last + 2));
        EXPECT_EQ(rule.source, RuleAddresses{});
    }
}

TEST_F(ObjectsTest, ServicesThatTheDriverMatchesByPortStartWithAllPorts) {
    const ObjectId any = FindOrCreateAnyService(store_);
    Restart();
    EXPECT_EQ(FindOrCreateAnyService(store_), any);
    EXPECT_EQ(RecordOf(any), (Bytes{0, 0, 0, 0, 255, 255, 0, 0, 255, 255}));

    for (const auto& [protocol, last_port] : {std::pair<uint8_t, uint8_t>{47, 0}, {6, 255}, {17, 255}}) {
        CService service(store_, ObjectType::ProtocolService);
        service.SetProtocol(protocol);
        EXPECT_EQ(RecordOf(AddObject(service, "proto")),
                  (Bytes{protocol, 0, 0, 0, 255, 255, 0, 0, last_port, last_port}));
        store_.RemoveObject(service.GetId());
    }
    EXPECT_EQ(CService(store_, ObjectType::UdpService).GetDestinationPorts(), RulePorts::Only(0));
}

TEST_F(ObjectsTest, GroupsHoldEachObjectOnceAtAnyDepth) {
    const ObjectId a = AddHost(store_, "a", 1);
    const ObjectId b = AddHost(store_, "b", 2);
    const ObjectId c = AddHost(store_, "c", 3);
    const ObjectId inner = AddGroup(store_, "inner", {b, a});
    const ObjectId outer = AddGroup(store_, "outer", {inner, c});
    EXPECT_EQ(RecordOf(inner), (Bytes{2, 0, 1, 0, 1, 0}));

    EXPECT_EQ(LoadObject<CGroup>(store_, outer)->CheckMember(a)->text, "Object \"a\" already exists in the group.");
    EXPECT_TRUE(LoadObject<CGroup>(store_, inner)->CheckMember(outer));
    EXPECT_TRUE(LoadObject<CGroup>(store_, inner)->CheckMember(inner));
    CGroup other(store_);
    EXPECT_FALSE(other.AddMember(a));
    EXPECT_TRUE(other.AddMember(outer));

    std::vector<ObjectId> members;
    EXPECT_EQ(LoadObject<CGroup>(store_, outer)->ExpandMembers(members), Result::Ok);
    EXPECT_THAT(members, ElementsAre(b, a, c));
    store_.RemoveObject(a);
    EXPECT_EQ(LoadObject<CGroup>(store_, outer)->ExpandMembers(members), Result::IdNotInUse);
    store_.WriteObjectRecord(inner, RecordTag::Group, ByteWriter().U16(outer).U16(1).View());
    EXPECT_EQ(LoadObject<CGroup>(store_, outer)->ExpandMembers(members), Result::BadData) << "a damaged file's loop";
}

TEST_F(ObjectsTest, AnAgentIsItsRecordAndFourKeys) {
    CAgent agent(store_);
    EXPECT_TRUE(agent.UsesDefaultKey());
    EXPECT_EQ(agent.Settings().key, "90517396");
    agent.Settings() = {.address = Ipv4(10, 0, 0, 1),
                        .host_name = "gw",
                        .internet_address = "192.0.2.1",
                        .vpn_id = "0123456789abcdef",
                        .key = "short",
                        .status = AgentStatus::Observing,
                        .max_bandwidth = 128,
                        .firewall_strategy = 9,
                        .firewall_counters_time = 5};
    const ObjectId id = AddObject(agent, "gw");

    EXPECT_EQ(RecordOf(id), (Bytes{255, 255, 0, 0, 0, 0, 10, 0, 0,  1, 'g', 'w', 0,   9,   0,   1,   0,   5, 0, 0, 0,
                                   255, 255, 0, 0, 0, 0, 60, 0, 30, 0, 7,   0,   's', 'h', 'o', 'r', 't', 0, 0, 0}));
    EXPECT_THAT(StoreText(store_), HasSubstr("MaxBandwidth=128\nAgentStatus=536870912\nAgentInternetIP=192.0.2.1\n"));
    Restart();
    EXPECT_EQ(LoadObject<CAgent>(store_, id)->Settings(), agent.Settings());
    EXPECT_EQ(GetAgentEntity(store_, id), "0123456789abcde");
}

TEST_F(ObjectsTest, AnAgentSharesItsPollingWithItsProperties) {
    class Properties : public StrategyObjects {
        std::vector<ObjectId> NamedObjects(ObjectStore&, ObjectId, ObjectType) const override { return {}; }
        std::optional<uint16_t> LogCapacity(ObjectStore&, ObjectId) const override { return 70; }
        Result SavePolling(ObjectStore& store, ObjectId id, uint16_t interval, uint16_t entries) const override {
            return store.SetSetting("Test", "Saved", fmt::format("{} {} {}", id, interval, entries));
        }
    };
    store_.SetStrategyObjects(std::make_unique<Properties>());
    CAgent agent = *LoadObject<CAgent>(store_, AddAgent(store_, "gw", 1));
    EXPECT_EQ(agent.GetLogCapacity(), 2000);
    EXPECT_FALSE(store_.GetSetting("Test", "Saved"));

    agent.Settings().properties = 12;
    agent.SaveObjectData();
    agent.ReloadAgent();
    EXPECT_EQ(store_.GetSetting("Test", "Saved"), "12 30 7");
    EXPECT_FLOAT_EQ(agent.GetLogFillRatio(), 0.1f);
}

TEST_F(ObjectsTest, AUserKeepsTheFirstStoredNameAndCountsEverySave) {
    AddUser(store_, "first", "phrase");
    CUser user = *LoadObject<CUser>(store_, AddUser(store_, "user1", "open sesame"));
    const ObjectId id = AddObject(user, "renamed");

    ByteWriter expected;
    expected.Text("user1", 32).U16(1).U32(2).U32(100).Text("ab12", 32);
    expected.Append(ByteView(user.GetCredentials().password).first(16)).PadTo(166);
    EXPECT_EQ(RecordOf(id), expected.Take());
    EXPECT_EQ(store_.GetSetting("UserObjectsUpdate", "Counter"), "2");
}

}  // namespace
}  // namespace quorvane::console
