#include <QLineEdit>

#include "auth/password/password.h"
#include "console/shell/ui/agent_editor.h"
#include "console/shell/ui/group_editor.h"
#include "console/shell/ui/host_editor.h"
#include "console/shell/ui/network_editors.h"
#include "console/shell/ui/service_editors.h"
#include "console/shell/ui/user_editor.h"
#include "platform/address.h"
#include "platform/gui/text.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/objects/stored_objects.h"

namespace quorvane::console {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

const QString kHostField = "Host address or IP name";
const QString kInternetField = "Agent's IP address as seen from the Internet";

class EditorTest : public GuiTest {
protected:
    struct BadInput {
        QString field;
        QString text;
        std::string message;
    };

    EditorTest() { EXPECT_EQ(store_.OpenObjectStore(), Result::Ok); }

    void Fill(QWidget& editor, std::initializer_list<std::pair<QString, QString>> fields) {
        for (const auto& [field, text] : fields) Type(editor, field, text);
    }

    // Spoils one field at a time of an editor that would otherwise be accepted.
    void ExpectRefusals(QWidget& editor, std::initializer_list<BadInput> inputs) {
        const std::string before = StoreText(store_);
        for (const auto& [field, text, message] : inputs) {
            SCOPED_TRACE(field.toStdString() + " = " + text.toStdString());
            const QString good = TextOf(editor, field);
            Type(editor, field, text);
            ExpectRefusal(editor, message, field);
            Type(editor, field, good);
        }
        EXPECT_EQ(StoreText(store_), before);
    }

    // Presses OK and gives the object as the file now has it.
    template <typename Object>
    Object Accept(QDialog& editor, const Object& object) {
        Click(editor, "OK");
        EXPECT_TRUE(WaitFor([&] { return !editor.isVisible() || !messages_.Empty(); }));
        EXPECT_EQ(editor.result(), QDialog::Accepted);
        store_.OpenObjectStore();
        return LoadObject<Object>(store_, object.GetId()).value();
    }

    ObjectStore store_;
};

TEST_F(EditorTest, Network) {
    AddNetwork(store_, "LAN", Ipv4(10, 0, 0, 0), Ipv4(255, 0, 0, 0));
    CNetWork network(store_);
    NetworkEditor editor(network, nullptr, {Ipv4(192, 168, 0, 0), Ipv4(255, 255, 0, 0)});
    Show(editor);
    EXPECT_EQ(Find<gui::AddressField>(editor, "Mask").Mask(), std::nullopt);
    Fill(editor,
         {{"Name", "Office"}, {"IP address", "192.168.1.0"}, {"Mask", "255.255.255.0"}, {"Notes", "First\nfloor"}});
    Screenshot(editor, "network");

    const std::string bad_mask = "You must specify correct IP address mask. ";
    ExpectRefusals(editor, {
                               {"Name", " ", "This object has no name."},
                               {"Name", "lan", "Object \"lan\" already exists. Choose another name."},
                               {"IP address", "192.168.1.256", "Invalid IP address."},
                               {"IP address", "10.0.0.0",
                                "The object \"Office\" does not belong to the global network \"192.168.0.0\"\n"
                                "and therefore cannot be a global object."},
                               {"Mask", "255.255.255.010", bad_mask},
                               {"Mask", "255.255.256.0", bad_mask},
                               {"Mask", "", bad_mask},
                           });

    Type(editor, "Name", "Office");
    Press(editor, Qt::Key_M, Qt::AltModifier);
    EXPECT_TRUE(HasFocus(editor, "Mask"));
    Click(editor, "Hex");
    EXPECT_EQ(TextOf(editor, "Mask"), "ff.ff.ff.0");
    Type(editor, "Mask", "ff.FF.ff.c0");
    const CNetWork stored = Accept(editor, network);
    EXPECT_EQ(stored.GetMask(), Ipv4(255, 255, 255, 192));
    EXPECT_EQ(stored.GetNotes(), "First\r\nfloor");
}

TEST_F(EditorTest, Range) {
    CRange range(store_);
    RangeEditor editor(range, nullptr);
    Show(editor);
    EXPECT_EQ(Find<gui::AddressField>(editor, "Start IP address").Address(), std::nullopt);
    Fill(editor, {{"Name", "Pool"}, {"Start IP address", "10.0.0.5"}, {"End IP address", "10.0.1.2"}});
    Screenshot(editor, "range");
    ExpectRefusals(editor, {
                               {"Start IP address", "x", "Invalid IP address."},
                               {"End IP address", "10.0.0.5",
                                R"(The "Start IP address" is greater or equal to the "End IP address".)"},
                           });
    EXPECT_EQ(Accept(editor, range).GetAddressRange(), (AddressRange{Ipv4(10, 0, 0, 5), Ipv4(10, 0, 1, 2)}));
}

TEST_F(EditorTest, HostWithTrafficControl) {
    CHost host(store_);
    HostEditor editor(host, nullptr);
    Show(editor);
    EXPECT_EQ(TextOf(editor, kHostField), "");
    Fill(editor, {{"Name", "mail"}, {kHostField, "10.1.1.5"}});
    EXPECT_FALSE(Find(editor, "Data traffic limit").isEnabled());
    Click(editor, "Enable traffic control");
    Click(editor, "Pass with log");
    Click(editor, "Suspend for");
    Fill(editor, {{"Data traffic limit", "4194303"}, {"Suspension minutes", "15"}});
    Screenshot(editor, "host");

    const std::string bad_limit = "The  \" Data traffic limit \"  value must be \nin range of  1  through  4194303 ";
    ExpectRefusals(editor, {
                               {kHostField, "", "Invalid IP address."},
                               {"Data traffic limit", "0", bad_limit},
                               {"Data traffic limit", "4194304", bad_limit},
                               {"Suspension minutes", "65536", OutOfRangeText("Suspend", 1, 65535)},
                           });

    CHost stored = Accept(editor, host);
    EXPECT_EQ(stored.GetAddress(), Ipv4(10, 1, 1, 5));
    EXPECT_EQ(stored.GetTrafficControl().limit_bytes, 4194303u * 1024);
    EXPECT_EQ(stored.GetTrafficControl().actions, TrafficControl::kSuspend | TrafficControl::kLog);

    HostEditor again(stored, nullptr);
    Show(again);
    EXPECT_TRUE(Find<QLineEdit>(again, "Name").isReadOnly());
    EXPECT_TRUE(IsChecked(again, "Suspend for"));
    EXPECT_EQ(TextOf(again, "Suspension minutes"), "15");
    Click(again, "Pass with alert");
    EXPECT_EQ(Accept(again, stored).GetTrafficControl().actions, TrafficControl::kPass | TrafficControl::kAlert);
}

// A hand-made store may hold a name longer than the field: it is shown whole, and Save asks for a shorter one.
TEST_F(EditorTest, ANameTooLongForItsFieldIsShownWholeAndNeverCutUnasked) {
    const ObjectId id = AddHost(store_, "web", Ipv4(10, 0, 0, 80));
    const std::string long_name = "ABCDEFGHIJKLMNOPQRS\xC3\xA9xy";  // 23 bytes
    store_.SetSetting(MakeObjectSectionName(ObjectType::Host, id), "ObjectName", long_name);
    ASSERT_EQ(store_.OpenObjectStore(), Result::Ok);
    const std::string before = StoreText(store_);
    CHost host = LoadObject<CHost>(store_, id).value();
    EXPECT_EQ(host.GetName(), long_name);

    HostEditor editor(host, nullptr);
    Show(editor);
    EXPECT_EQ(TextOf(editor, "Name"), gui::ToQString(long_name));
    ExpectRefusal(editor, "The name \"" + long_name + "\" is longer than 20 characters. Choose a shorter name.",
                  "Name");
    EXPECT_EQ(StoreText(store_), before);

    Type(editor, "Name", "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(Accept(editor, host).GetName(), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(EditorTest, AHostKeepsItsLookedUpNameUntilTheAddressChanges) {
    CHost host(store_);
    host.SetName("me");
    const std::tuple<QString, uint32_t, std::string> kSteps[] = {
        {"localhost", kLoopbackAddress, "localhost"},
        {"127.0.0.1 (other)", kLoopbackAddress, "localhost"},
        {"127.0.0.2", Ipv4(127, 0, 0, 2), ""},
        {"255.255.255.255", kAllOnesAddress, ""},
        {"0.0.0.0", 0, ""},
    };
    for (const auto& [text, address, host_name] : kSteps) {
        HostEditor editor(host, nullptr);
        Show(editor);
        Type(editor, kHostField, text);
        const CHost stored = Accept(editor, host);
        EXPECT_EQ(stored.GetAddress(), address);
        EXPECT_EQ(stored.GetHostName(), host_name);
    }
}

TEST_F(EditorTest, AFailedOrCancelledLookupStoresNothing) {
    CHost host(store_);
    HostEditor editor(host, nullptr);
    Show(editor);
    // No host can have an empty label in its name, so no server is asked.
    Fill(editor, {{"Name", "mail"}, {kHostField, "no..such"}});
    Click(editor, "OK");
    ASSERT_TRUE(WaitFor([&] { return !messages_.Empty(); }));
    EXPECT_THAT(messages_.Take(), ElementsAre("Unknouwn IP name. Cannot locate host  \" mail \"."));
    EXPECT_TRUE(HasFocus(editor, kHostField));

    Type(editor, kHostField, "localhost");
    Click(editor, "OK");
    EXPECT_FALSE(Find(editor, "OK").isEnabled());
    Click(editor, "Cancel");
    bool answered = false;
    const CDBRequest later(CDBRequest::Kind::Host, "localhost", [&](const auto&) { answered = true; });
    ASSERT_TRUE(WaitFor([&] { return answered; }));
    EXPECT_FALSE(host.IsStored());
}

TEST_F(EditorTest, AnUnwritableStoreKeepsTheDialogOpenAndTheObjectIntact) {
    CHost host = *LoadObject<CHost>(store_, AddHost(store_, "mail", Ipv4(10, 0, 0, 1)));
    HostEditor editor(host, nullptr);
    Show(editor);
    Type(editor, kHostField, "10.0.0.2");
    {
        const UnwritableStore unwritable(store_);
        Click(editor, "OK");
    }
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("The change was not saved.")));
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(GetHostAddress(store_, host.GetId()), Ipv4(10, 0, 0, 1));
    EXPECT_EQ(Accept(editor, host).GetAddress(), Ipv4(10, 0, 0, 2));
}

TEST_F(EditorTest, Service) {
    CService service(store_, ObjectType::UdpService);
    ServiceEditor editor(service, nullptr);
    Show(editor);
    Click(editor, "Resolve");
    EXPECT_THAT(messages_.Take(), ElementsAre("Please specify the port number or name for this service."));
    Type(editor, "Name", "NTP");
    Click(editor, "Resolve");
    EXPECT_TRUE(WaitFor([&] { return TextOf(editor, "Destination port from") == "123"; }));
    Type(editor, "Destination port from", "53");
    Click(editor, "Resolve");
    EXPECT_TRUE(WaitFor([&] { return TextOf(editor, "Name") == "domain"; }));
    Screenshot(editor, "service");

    ExpectRefusals(editor, {
                               {"Name", "my web", "The character '   ' may not be used in the object name."},
                               {"Destination port from", "70000", OutOfRangeText("Destination port", 0, 65535)},
                               {"Source port to", "ten", OutOfRangeText("Source port", 0, 65535)},
                           });
    Fill(editor, {{"Source port from", "2000"}, {"Source port to", "1000"}});
    const CService stored = Accept(editor, service);
    EXPECT_EQ(stored.GetProtocol(), 17);
    EXPECT_EQ(stored.GetDestinationPorts(), RulePorts::Only(53));
    EXPECT_EQ(stored.GetSourcePorts(), RulePorts::Only(2000));
}

TEST_F(EditorTest, Protocol) {
    CService service(store_, ObjectType::ProtocolService);
    ProtocolEditor editor(service, nullptr);
    Show(editor);
    for (const auto& [name, number] : {std::pair{"MyTcpTunnel", "6"}, {"Second", "77"}, {"GRE", "77"}}) {
        Type(editor, "Protocol Name", name);
        Click(editor, "Resolve");
        EXPECT_EQ(TextOf(editor, "Protocol ID"), number);
    }
    EXPECT_THAT(messages_.Take(), ElementsAre("Specified protocol has not been resolved."));
    Type(editor, "Protocol ID", "47");
    Screenshot(editor, "protocol");

    ExpectRefusals(editor, {
                               {"Protocol ID", "", "Please specify the protocol ID"},
                               {"Protocol ID", "gre", OutOfRangeText("Protocol ID", 0, 255)},
                               {"Protocol ID", "256", OutOfRangeText("Protocol ID", 0, 255)},
                               {"Protocol Name", "12345678", "Maximum 7 characters in the object name."},
                               {"Protocol Name", "6in4", "The character ' 6 ' may not be used in the object name."},
                           });
    CService stored = Accept(editor, service);
    EXPECT_EQ(TextOf(ProtocolEditor(stored, nullptr), "Protocol ID"), "47");
}

TEST_F(EditorTest, Group) {
    const ObjectId gone = AddHost(store_, "gone", 1);
    const ObjectId web = AddHost(store_, "web", 2);
    const ObjectId lan = AddNetwork(store_, "LAN", Ipv4(10, 0, 0, 0), Ipv4(255, 0, 0, 0));
    AddUser(store_, "alice", "phrase");
    CGroup group = *LoadObject<CGroup>(store_, AddGroup(store_, "Servers", {gone, lan}));
    store_.RemoveObject(gone);

    GroupEditor editor(group, nullptr);
    Show(editor);
    auto& candidates = Find<ObjectListView>(editor, "Network objects");
    auto& members = Find<ObjectListView>(editor, "Group members");
    EXPECT_THAT(ColumnTexts(candidates), ElementsAre("LAN", "web"));
    EXPECT_THAT(ColumnTexts(members), ElementsAre("LAN"));
    Click(editor, "< Remove");
    ExpectRefusal(editor, "Invalid group.", "Network objects");

    DoubleClickCell(candidates, 1);
    Click(editor, "Add >");
    EXPECT_THAT(messages_.Take(), ElementsAre("Object \"web\" already exists in the group."));
    Choose(candidates, "LAN");
    Click(editor, "Add >");
    Screenshot(editor, "group");
    EXPECT_THAT(Accept(editor, group).GetMembers(), ElementsAre(web, lan));
}

TEST_F(EditorTest, AUserRetypedAfterADuplicateLogsInUnderTheNewName) {
    AddUser(store_, "user1", "other");
    CUser user(store_);
    UserEditor editor(user, nullptr);
    Show(editor);
    const QString count = "Number of passwords to generate";
    Fill(editor, {{"User name", "user2"},
                  {"User challenge", "ab12"},
                  {"User secret phrase", "open sesame"},
                  {"Verify secret phrase", "open sesame"},
                  {count, "100"}});
    Screenshot(editor, "user");
    ExpectRefusals(editor, {
                               {"User name", "user1", "Object \"user1\" already exists. Choose another name."},
                               {"User challenge", "", "Enter the user challenge"},
                               {"User secret phrase", "", "Enter the secret phrase"},
                               {"User secret phrase", "open", "Please verify the new password."},
                               {count, "0", "Please enter a value in range of 1 through 10000."},
                               {count, "10001", "Please enter a value in range of 1 through 10000."},
                           });

    const UserCredentials stored = Accept(editor, user).GetCredentials();
    EXPECT_EQ(stored.user_name, "user2");
    const Md5Digest first_login =
        PasswordAt(GenerateMD5Password, stored.challenge, "open sesame", stored.password_count - 1);
    EXPECT_THAT(ToBytes(ByteView(stored.password).first(16)),
                testing::ElementsAreArray(NextPassword(GenerateMD5Password, first_login)));
    EXPECT_THAT(StoreText(store_), AllOf(Not(HasSubstr("sesame")), Not(HasSubstr("115,101,115"))));
}

TEST_F(EditorTest, AnAgentTypedByNameIsCheckedLikeAnyOther) {
    CAgent agent(store_);
    AgentEditor editor(agent, nullptr);
    Show(editor);
    Fill(editor, {{"Name", "gw"},
                  {kHostField, "localhost"},
                  {kInternetField, "192.0.2.1"},
                  {"Agent's VPN ID", "siteA"},
                  {"Maximal bandwidth", "128"},
                  {"Polling interval", "4"}});
    Click(editor, "Observing");
    Click(editor, "OK");
    ASSERT_TRUE(WaitFor([&] { return !messages_.Empty(); }));
    EXPECT_THAT(messages_.Take(), ElementsAre(OutOfRangeText("Polling interval", 5, 65535)));
    Type(editor, "Polling interval", "5");
    Screenshot(editor, "agent");

    ExpectRefusals(editor,
                   {
                       {"Maximal bandwidth", "0", OutOfRangeText("Max. bandwidth", 1, 65535)},
                       {"Agent reply time-out", "14", OutOfRangeText("Agent reply time-out", 15, 120)},
                       {"Agent reply time-out", "121", OutOfRangeText("Agent reply time-out", 15, 120)},
                       {"Number of log entries before reading", "0", OutOfRangeText("Number of log entries", 1, 65535)},
                       {kInternetField, "1.2.34", "Invalid agent's IP address as seen from the Internet"},
                       {kInternetField, "0.0.0.0", "Invalid IP address."},
                   });
    EXPECT_EQ(Accept(editor, agent).Settings(), (AgentSettings{.address = kLoopbackAddress,
                                                               .host_name = "localhost",
                                                               .internet_address = "192.0.2.1",
                                                               .vpn_id = "siteA",
                                                               .key = "90517396",
                                                               .status = AgentStatus::Observing,
                                                               .polling_interval = 5,
                                                               .max_bandwidth = 128}));
}

TEST_F(EditorTest, DoubtfulAgentValuesAreConfirmed) {
    CAgent agent = *LoadObject<CAgent>(store_, AddAgent(store_, "gw", Ipv4(10, 0, 0, 1)));
    AgentEditor editor(agent, nullptr);
    Show(editor);
    Fill(editor, {{"Communication encryption key", "1234567"}, {"Number of log entries before reading", "2001"}});
    messages_.WillAnswer(Answer::No);
    ExpectRefusal(
        editor,
        "The current control data encryption key is shorter \nthan  8  characters.  Are you sure you want to use it?",
        "Communication encryption key");

    messages_.WillAnswer(Answer::Yes);
    messages_.WillAnswer(Answer::Yes);
    EXPECT_EQ(Accept(editor, agent).Settings().key, "1234567");
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("shorter"), HasSubstr("greater than  2000.")));
}

TEST_F(EditorTest, ChangingOnlyTheVpnIdKeepsWhatTheAgentsWindowStoredMeanwhile) {
    CAgent agent = *LoadObject<CAgent>(store_, AddAgent(store_, "gw", Ipv4(10, 0, 0, 1)));
    CAgent windows_copy = agent;
    AgentEditor editor(agent, nullptr);
    editor.SetVpnIdOnly();
    Show(editor);
    EXPECT_TRUE(HasFocus(editor, "Agent's VPN ID"));
    for (const char* other : {"Name", "Host address or IP name", "Observing", "Polling interval", "Notes"})
        EXPECT_FALSE(Find(editor, other).isEnabled()) << other;

    windows_copy.Settings().firewall_strategy = 7;
    windows_copy.Settings().key = "new key!";
    windows_copy.SaveObjectData();
    Type(editor, "Agent's VPN ID", "siteB");
    const CAgent stored = Accept(editor, agent);
    EXPECT_EQ(stored.Settings().vpn_id, "siteB");
    EXPECT_EQ(stored.Settings().firewall_strategy, 7);
    EXPECT_EQ(stored.Settings().key, "new key!");
}

}  // namespace
}  // namespace quorvane::console
