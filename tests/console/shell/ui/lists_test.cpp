#include <QPointer>

#include "console/shell/ui/net_objects_dialog.h"
#include "platform/address.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/objects/stored_objects.h"

namespace quorvane::console {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class ListTest : public ConsoleTest {
protected:
    ListTest() { StartConsole(); }

    static QStringList Names(const QWidget& list) { return ColumnTexts(Find<ObjectListView>(list)); }
    static void Pick(QWidget& list, const QString& name) { Choose(Find<ObjectListView>(list), name); }

    // Presses a button of a list, fills in the editor that opens and confirms it.
    static void Create(QWidget& list, const QString& button,
                       std::initializer_list<std::pair<QString, QString>> fields) {
        DriveDialog([&] { Click(list, button); },
                    [&](QDialog& editor) {
                        for (const auto& [field, text] : fields) Type(editor, field, text);
                        Click(editor, "OK");
                    });
    }

    void Delete(QWidget& list, Answer answer) {
        messages_.WillAnswer(answer);
        Click(list, "Delete");
        EXPECT_THAT(messages_.Take(), ElementsAre("Are you sure you want to delete?"));
    }
};

TEST_F(ListTest, ObjectsMadeInAFreshConsoleSurviveACrash) {
    RunCommand("Network objects", [](QDialog& list) {
        EXPECT_THAT(Names(list), IsEmpty());
        EXPECT_FALSE(Find(list, "Edit").isEnabled());
        SetChecked(list, "Network", false);
        Click(list, "New");
        Create(list, "New Network", {{"Name", "LAN"}, {"IP address", "192.168.1.0"}, {"Mask", "255.255.255.0"}});
        EXPECT_THAT(Names(list), ElementsAre("LAN")) << "a new object's kind is shown again";
        EXPECT_TRUE(Find(list, "Edit").isEnabled() && Find(list, "New").isEnabled());
    });
    RunCommand("Services", [](QDialog& list) {
        EXPECT_THAT(Names(list), ElementsAre("ANY"));
        Click(list, "Edit");  // opens nothing
        Click(list, "New");
        Create(list, "New TCP", {{"Name", "Web"}, {"Destination port from", "80"}});
    });

    DropConsole();
    StartConsole();
    EXPECT_THAT(StoreText(Store()), HasSubstr("DataNWDesc00=192,168,1,0,255,255,255,0,0,"));
    EXPECT_THAT(StoreText(Store()), HasSubstr("DataSDesc00=6,0,0,0,255,255,80,0,80,0,0,"));
    RunCommand("Services", [](QDialog& list) {
        EXPECT_THAT(Names(list), ElementsAre("ANY", "Web"));
        Click(list, "New");
        Screenshot(list, "service_list");
        SetChecked(list, "TCP", false);
        EXPECT_THAT(Names(list), ElementsAre("ANY"));
    });
}

TEST_F(ListTest, NetworkObjectsAreFilteredEditedAndDeleted) {
    const ObjectId web = AddHost(Store(), "web", Ipv4(10, 0, 0, 1));
    AddRange(Store(), "Pool", 1, 2);
    AddGroup(Store(), "Servers", {web});
    AddGroup(Store(), "Staff", {AddUser(Store(), "alice", "phrase")}, GroupKind::Users);
    RunCommand("Network objects", [&](QDialog& list) {
        EXPECT_THAT(Names(list), ElementsAre("alice", "Pool", "Servers", "Staff", "web"));
        EXPECT_THAT(ColumnTexts(Find<ObjectListView>(list), 1), ElementsAre("USER", "R", "G", "G", "H"));
        Screenshot(list, "network_objects");
        Click(list, "New");
        Screenshot(list, "network_objects_new");
        Press(list, Qt::Key_Tab);
        EXPECT_TRUE(HasFocus(list, "New Range")) << "New leads to the first button, and Tab along the panel";
        for (const char* kind : {"Range", "User", "Group"}) SetChecked(list, kind, false);
        EXPECT_THAT(Names(list), ElementsAre("Staff", "web"));

        DriveDialog([&] { DoubleClickCell(Find<ObjectListView>(list), 0); },
                    [](QDialog& editor) {
                        EXPECT_EQ(editor.windowTitle(), "User group");
                        EXPECT_THAT(ColumnTexts(Find<ObjectListView>(editor, "Network objects")), ElementsAre("alice"));
                    });

        Pick(list, "web");
        Delete(list, Answer::No);
        EXPECT_TRUE(Store().IsObjectIdUsed(web));
        {
            const UnwritableStore unwritable(Store());
            messages_.WillAnswer(Answer::Yes);
            Click(list, "Delete");
            EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("delete?"), HasSubstr("not saved")));
        }
        EXPECT_THAT(Names(list), ElementsAre("Staff", "web"));
        Delete(list, Answer::Yes);
        Delete(list, Answer::Yes);
        EXPECT_THAT(Names(list), IsEmpty());
        EXPECT_FALSE(Find(list, "Delete").isEnabled());
    });
}

TEST_F(ListTest, ADamagedObjectIsReportedInsteadOfEdited) {
    const ObjectId id = AddRange(Store(), "Pool", 1, 2);
    Store().WriteObjectRecord(id, RecordTag::Range, Bytes(4));
    RunCommand("Network objects", [&](QDialog& list) {
        Click(list, "Edit");
        EXPECT_THAT(messages_.Take(), ElementsAre("The stored data of object \"Pool\" cannot be read."));
        EXPECT_THAT(Names(list), ElementsAre("Pool"));

        Store().SetSetting("Range1", "DataRDesc00", "1");
        Click(list, "Edit");
        EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("has been removed")));
        EXPECT_TRUE(WaitFor([&] { return Names(list).isEmpty(); }));
    });
}

// A strategy whose record cannot be read may name any object: none may go, lest the id come to mean another.
TEST_F(ListTest, NoObjectIsDeletedWhileAStrategyCannotBeRead) {
    const ObjectId web = AddHost(Store(), "web", Ipv4(10, 0, 0, 1));
    ObjectId big = kNoObject;
    ASSERT_EQ(Store().CreateObjectEntry(ObjectType::Filter, "BIG", big), Result::Ok);
    ASSERT_EQ(Store().WriteObjectRecord(big, RecordTag::Filter, Bytes(30, 1)), Result::Ok);
    Store().SetSetting(MakeObjectSectionName(ObjectType::Filter, big), "DataStrNumbFDesc0", "0");
    RunCommand("Network objects", [&](QDialog& list) {
        Pick(list, "web");
        Click(list, "Delete");
        EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("\"BIG\" cannot be read, and it may use this object")));
        EXPECT_TRUE(Store().IsObjectIdUsed(web));

        Store().RemoveObject(big);
        Delete(list, Answer::Yes);
        EXPECT_FALSE(Store().IsObjectIdUsed(web));
    });
}

TEST_F(ListTest, APickerOffersWhatLiesInItsNetworkAndHandsOverTheChoice) {
    const GlobalNetwork network{Ipv4(10, 1, 0, 0), Ipv4(255, 255, 0, 0)};
    const NetObjectKinds kinds = NetObjectKind::Hosts | NetObjectKind::Ranges;
    AddHost(Store(), "outside", Ipv4(10, 2, 0, 1));
    AddRange(Store(), "astride", Ipv4(10, 1, 0, 1), Ipv4(10, 2, 0, 1));
    AddNetwork(Store(), "not offered", network.address, network.mask);
    const QPointer picker = new CNetObjectsDlg(Store(), &Frame(), kinds, ListButton::Select, network);
    EXPECT_THAT(messages_.Take(),
                ElementsAre("No object has been defined on network \"10.1.0.0\".\n\t Define an object now."));

    ObjectId picked = kNoObject;
    picker->OpenAsPicker(&Frame(), [&](ObjectId id) { picked = id; });
    const ObjectId inside = AddHost(Store(), "inside", Ipv4(10, 1, 2, 3));
    AddHost(Store(), "also inside", Ipv4(10, 1, 2, 4));
    ASSERT_TRUE(WaitFor([&] { return Names(*picker) == QStringList{"also inside", "inside"}; }));
    EXPECT_FALSE(Find(*picker, "Network").isEnabled());
    EXPECT_FALSE(Find(*picker, "Delete").isVisible());

    Pick(*picker, "inside");
    Click(*picker, "Select");
    EXPECT_TRUE(WaitFor([&] { return picked == inside && !picker; }));
}

TEST_F(ListTest, SavingOrDisplayingAnAgentOpensItsWindow) {
    std::vector<ObjectId> opened;
    Frame().SetAgentFrameFactory([&](ObjectId agent) {
        opened.push_back(agent);
        return nullptr;
    });
    RunCommand("Agents", [&](QDialog& list) {
        Create(list, "New",
               {{"Name", "gw"},
                {"Host address or IP name", "127.0.0.1"},
                {"Agent's IP address as seen from the Internet", "192.0.2.1"}});
        EXPECT_THAT(opened, ElementsAre(1));
        Screenshot(list, "agents_list");
        Click(list, "Display");
        EXPECT_THAT(opened, ElementsAre(1, 1));
        Delete(list, Answer::Yes);
        EXPECT_FALSE(Find(list, "Display").isEnabled());
    });
    EXPECT_THAT(StoreText(Store()), testing::Not(HasSubstr("[Agent1]")));
}

}  // namespace
}  // namespace quorvane::console
