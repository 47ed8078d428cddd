#include "console/shell/object_store.h"

#include <thread>

#include <gmock/gmock.h>

#include "console/shell/address_objects.h"
#include "console/shell/agent_keys.h"
#include "console/shell/messages.h"
#include "console/shell/window_layout.h"
#include "platform/address.h"
#include "platform/files.h"
#include "tests/support/objects/store_test.h"

namespace quorvane::console {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class ObjectStoreTest : public StoreTest {
protected:
    void ReplaceStoreFile(std::string_view text) { ASSERT_TRUE(ReplaceFile(store_.Path(), AsBytes(text))); }
};

TEST_F(ObjectStoreTest, AFreshStoreHoldsOnlyItsHeaderAndIsPrivate) {
    EXPECT_EQ(StoreText(store_),
              "[GlobalPropert0]\nwMaxObjIDVal=1\nBufferLenSGDBDesc0=1\nDataStrNumbSGDBDesc0=1\n"
              "DataSGDBDesc00=11,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n");
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(store_.Path()).permissions(), perms::owner_read | perms::owner_write);
    EXPECT_EQ(AddHost(store_, "first", 1), 1);

    EXPECT_EQ(store_.GetStoreVersion(), 0);
    store_.SetStoreVersion();
    EXPECT_EQ(store_.GetStoreVersion(), 22);
}

TEST_F(ObjectStoreTest, RecordsAreLinesOfTwentyBytesAndLeaveNoOldLines) {
    const ObjectId id = AddHost(store_, "host", 1);
    const Bytes record(21, 200);
    ASSERT_EQ(store_.WriteObjectRecord(id, RecordTag::User, record), Result::Ok);
    EXPECT_THAT(StoreText(store_), HasSubstr("BufferLen 0=21\nDataStrNumb 0=2\nData 00=200,200,"));
    EXPECT_THAT(StoreText(store_), HasSubstr("Data 01=200,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"));

    Restart();
    Bytes read;
    EXPECT_EQ(store_.ReadObjectRecord(id, RecordTag::User, read), Result::Ok);
    EXPECT_EQ(read, record);

    store_.WriteObjectRecord(id, RecordTag::User, Bytes(20, 1));
    EXPECT_THAT(StoreText(store_), Not(HasSubstr("Data 01")));
    EXPECT_EQ(store_.WriteObjectRecord(id, RecordTag::User, Bytes(65536)), Result::RecordTooLarge);
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("too large")));
    EXPECT_THAT(StoreText(store_), HasSubstr("BufferLen 0=20\n"));
}

TEST_F(ObjectStoreTest, ReadsAnExistingFileAndKeepsWhatItDoesNotKnow) {
    ReplaceStoreFile(
        "[globalpropert0]\r\nwMaxObjIDVal=3\r\nBufferLenSGDBDesc0=3\r\nDataStrNumbSGDBDesc0=1\r\n"
        "DataSGDBDesc00=11,13,3\r\n[AgentPropert1]\r\nObjectName=ObjAP1\r\nSPOOFING_NETWORKS_BUFFER_LEN=3\r\n"
        "SPOOFING_NETWORKS_LINES_NUMBER=1\r\nSPOOFING_CHECKED_NETWORKS_0 =7; 258 ,9,0\r\n[Other]\r\nKey=a, b\r\n");
    Restart();
    Bytes list;
    EXPECT_EQ(store_.ReadObjectRecord(1, RecordTag::SpoofingNetworks, list), Result::Ok);
    EXPECT_THAT(list, ElementsAre(7, 2, 9));
    EXPECT_EQ(store_.FindObjectByName("objap1", ObjectType::Properties), 1);
    EXPECT_EQ(store_.FindObjectByName("objap1", ObjectType::Host), kNoObject);
    EXPECT_THAT(store_.ListObjects(ObjectType::Host), IsEmpty()) << "id 2 has no name";

    EXPECT_EQ(AddHost(store_, "new", 1), 3);
    EXPECT_THAT(StoreText(store_), HasSubstr("[Other]\r\nKey=a, b\r\n"));
}

TEST_F(ObjectStoreTest, ADamagedFileIsNeverTakenForANewStore) {
    const std::pair<std::string, Result> kCases[] = {
        {"[GlobalPropert0]\nwMaxObjIDVal=3\n", Result::BadObjectTable},
        {"[GlobalPropert0]\nwMaxObjIDVal=70000\nBufferLenSGDBDesc0=1\nDataStrNumbSGDBDesc0=1\nDataSGDBDesc00=11\n",
         Result::BadObjectTable},
        {"[Host1]\nObjectName=orphan\n", Result::BadObjectTable},
        {"some other file\n", Result::StoreUnreadable},
        {std::string(64, '\0'), Result::StoreUnreadable},
    };
    for (const auto& [text, result] : kCases) {
        ReplaceStoreFile(text);
        EXPECT_EQ(store_.OpenObjectStore(), result) << text;
        EXPECT_NE(store_.SaveObjectTable(), Result::Ok);
        EXPECT_EQ(StoreText(store_), text);
    }
    std::filesystem::remove(store_.Path());
    std::filesystem::create_directory(store_.Path());
    EXPECT_EQ(store_.OpenObjectStore(), Result::StoreUnreadable);
}

TEST_F(ObjectStoreTest, AReaderWritesNothing) {
    std::filesystem::remove(store_.Path());
    EXPECT_EQ(store_.OpenObjectStore(ObjectStore::Access::ReadOnly), Result::Ok);
    EXPECT_EQ(store_.SetSetting("a", "b", "c"), Result::StoreNotWritten);
    EXPECT_FALSE(FileExists(store_.Path()));
}

TEST_F(ObjectStoreTest, AFailedChangeLeavesFileAndMemoryAsTheyWere) {
    const ObjectId id = AddHost(store_, "mail", Ipv4(10, 0, 0, 1));
    const std::string before = StoreText(store_);
    int signals_sent = 0;
    QObject::connect(&store_, &ObjectStore::ObjectSaved, [&] { ++signals_sent; });
    QObject::connect(&store_, &ObjectStore::ObjectRemoved, [&] { ++signals_sent; });

    CHost changed = *LoadObject<CHost>(store_, id);
    changed.SetName("post");
    changed.SetAddress(Ipv4(10, 0, 0, 2));
    CHost added(store_);
    added.SetName("web");
    {
        const UnwritableStore unwritable(store_);
        EXPECT_EQ(changed.ApplyChanges(), Result::StoreNotWritten);
        EXPECT_EQ(added.ApplyChanges(), Result::StoreNotWritten);
        EXPECT_EQ(store_.RemoveObject(id), Result::StoreNotWritten);
    }
    EXPECT_THAT(messages_.Take(), AllOf(testing::SizeIs(3), testing::Each(HasSubstr("cannot be written"))));
    EXPECT_EQ(store_.Change(
                  {[&] { return store_.RemoveObject(id); }, [&] { return store_.SetSetting("a", "b", "c\n[Host1]"); }}),
              Result::InvalidValue);
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("line break")));

    EXPECT_EQ(signals_sent, 0);
    EXPECT_EQ(store_.SaveObjectTable(), Result::Ok);
    EXPECT_EQ(StoreText(store_), before);
    EXPECT_EQ(added.ApplyChanges(), Result::Ok) << "the object can be saved once the fault is gone";
    EXPECT_EQ(signals_sent, 1);
}

class StrategyNaming : public StrategyObjects {
public:
    explicit StrategyNaming(ObjectId named) : named_(named) {}
    std::vector<ObjectId> NamedObjects(ObjectStore&, ObjectId, ObjectType) const override { return {named_}; }
    std::optional<uint16_t> LogCapacity(ObjectStore&, ObjectId) const override { return std::nullopt; }
    Result SavePolling(ObjectStore&, ObjectId, uint16_t, uint16_t) const override { return Result::Ok; }

private:
    ObjectId named_;
};

TEST_F(ObjectStoreTest, FreedIdsComeBackUnlessSomethingStillNamesThem) {
    ObjectId strategy = kNoObject;
    store_.CreateObjectEntry(ObjectType::Filter, "strategy", strategy);
    const ObjectId in_group = AddHost(store_, "in group", 1);
    const ObjectId group = AddGroup(store_, "group", {in_group});
    const ObjectId unused = AddHost(store_, "unused", 2);
    const ObjectId in_rule = AddHost(store_, "in rule", 3);
    store_.SetStrategyObjects(std::make_unique<StrategyNaming>(in_rule));
    for (const ObjectId id : {in_group, unused, in_rule}) store_.RemoveObject(id);
    EXPECT_THAT(StoreText(store_), AllOf(HasSubstr("wMaxObjIDVal=5\n"), Not(HasSubstr("[Host"))));

    EXPECT_EQ(AddHost(store_, "a", 4), unused);
    EXPECT_EQ(AddHost(store_, "b", 5), in_rule + 1);
    store_.RemoveObject(group);
    Restart();
    EXPECT_EQ(store_.NewObjectId(), in_group);
    EXPECT_EQ(store_.GetObjectName(in_rule + 1), "b");
}

TEST_F(ObjectStoreTest, TheLastIdIs4998) {
    std::string table = "11";
    for (int id = 1; id < 4998; ++id) table += ",3";
    ReplaceStoreFile(
        "[GlobalPropert0]\nwMaxObjIDVal=4998\nBufferLenSGDBDesc0=4998\nDataStrNumbSGDBDesc0=1\nDataSGDBDesc00=" +
        table);
    Restart();
    EXPECT_EQ(AddHost(store_, "last", 1), 4998);
    Restart();
    ObjectId id = kNoObject;
    EXPECT_EQ(store_.CreateObjectEntry(ObjectType::Host, "one more", id), Result::NoFreeId);
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("full")));
}

TEST_F(ObjectStoreTest, WindowLayoutKeepsNegativePlaces) {
    EXPECT_EQ(LoadWindowLayout(store_), ConsoleLayout{});
    const ConsoleLayout layout{.main = WindowLayout{WindowLayout::State::Maximized, -4, -4, 804, 604},
                               .logs = WindowLayout{WindowLayout::State::Minimized, 1, 2, 3, 4},
                               .agents = {{{7, {WindowLayout::State::Normal, -20, 5, 300, 200}}}}};
    ASSERT_EQ(SaveWindowLayout(store_, layout), Result::Ok);
    EXPECT_THAT(StoreText(store_), HasSubstr("agents_windows1=7,0,-20,5,300,200\nNumber_of_agents=1\n"));
    Restart();
    EXPECT_EQ(LoadWindowLayout(store_), layout);
}

TEST_F(ObjectStoreTest, ACollectorThreadWritesWhileObjectsAreEdited) {
    const ObjectId agent = AddAgent(store_, "gw", 1);
    constexpr uint16_t kRounds = 20;
    const DateTime last{.year = 1998, .month = 3, .day = kRounds};
    std::jthread collector([&] {
        for (uint16_t day = 1; day <= kRounds; ++day)
            SaveAgentStatisticsTimes(store_, agent, {.year = last.year, .month = last.month, .day = day});
    });
    for (int round = 0; round < kRounds; ++round) AddHost(store_, std::to_string(round), round);
    collector.join();

    Restart();
    EXPECT_EQ(store_.ListObjects(ObjectType::Host).size(), kRounds);
    EXPECT_EQ(LoadAgentStatisticsTimes(store_, agent), last);
    store_.RemoveObject(agent);
    EXPECT_EQ(SaveAgentStatisticsTimes(store_, agent, last), Result::InvalidObject);
    EXPECT_FALSE(LoadAgentStatisticsTimes(store_, agent));
}

TEST_F(ObjectStoreTest, ReportsReachTheErrorLogOnlyWhileTracing) {
    const std::filesystem::path log = store_.Path().parent_path() / "errors.txt";
    store_.SetSetting("Dravensk", "log", log.string());
    Restart();
    ReportMessage(Report::LogWarning, "lost");
    SetTracingFromCommandLine("-d");
    ReportMessage(Report::LogError, "kept");
    SetTracingFromCommandLine("-p");
    EXPECT_FALSE(IsTracingOn());

    EXPECT_THAT(std::string(AsText(*ReadFile(log))),
                testing::MatchesRegex("Date:[0-9]+/[0-9]+/[0-9]{4} , Time:[0-9:]+\nError\t\tkept\t\t\t\t2\t\t\n"));
    EXPECT_THAT(messages_.Take(), IsEmpty());
}

}  // namespace
}  // namespace quorvane::console
