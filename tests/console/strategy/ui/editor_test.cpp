#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>

#include "console/shell/agent_keys.h"
#include "console/shell/ui/object_list_view.h"
#include "console/strategy/filter_properties.h"
#include "console/strategy/ui/filter_editor.h"
#include "console/strategy/ui/filter_list_dialog.h"
#include "platform/address.h"
#include "platform/gui/icons.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/rule_editing/rule_editing.h"
#include "tests/support/strategy/fake_agent.h"
#include "tests/support/strategy/stored_strategies.h"

namespace quorvane::console {
namespace {

using namespace test;
using enum RuleColumn;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const QString kAlways = "From 00:00 to 23:59  Sun,Mon,Tue,Wed,Thu,Fri,Sat ";
const std::string kInstallQuestion = "Would you like to install OFFICE strategy into agent ?";
const std::string kExitQuestion = "Are you sure you want to exit without saving?";

class EditorTest : public GuiTest {
protected:
    EditorTest() {
        EXPECT_EQ(store_.OpenObjectStore(), Result::Ok);
        any_ = AddRange(store_, "ANY", 1, 0xFFFFFFFF);
        web_ = AddHost(store_, "WEB", Ipv4(10, 0, 1, 10));
        http_ = AddTcpService(store_, "HTTP", 80);
    }

    // A new strategy without rules, a stored one otherwise.
    void Open(std::vector<FilterRule> rules = {}) {
        if (!rules.empty()) strategy_.LoadObjectData(AddStrategy(store_, "OFFICE", std::move(rules)));
        Reopen();
    }
    void Reopen() {
        editor_.emplace(strategy_, nullptr, agents_);
        Show(*editor_);
    }

    RuleGrid& Grid() { return Find<RuleGrid>(*editor_); }
    QStringList Column(RuleColumn column) { return RuleTexts(*editor_, column); }
    bool HasIcon(int row, RuleColumn column, const QString& name) {
        const auto icon = Grid().model()->index(row, static_cast<int>(column)).data(Qt::DecorationRole).value<QIcon>();
        return icon.pixmap(16).toImage() == gui::Icon(name).pixmap(16).toImage();
    }
    void Behind(const QString& button, const Drive& drive) {
        DriveDialog([&] { Click(*editor_, button); }, drive);
    }
    void Install(const Drive& drive) {
        messages_.WillAnswer(Answer::Yes);
        Behind("OK", [&](QDialog& dialog) {
            EXPECT_THAT(messages_.Take(), ElementsAre(kInstallQuestion));
            drive(dialog);
        });
    }
    CFilter Stored() { return LoadObject<CFilter>(store_, strategy_.GetId()).value(); }

    ObjectStore store_;
    ObjectId any_, web_, http_;
    std::vector<InstallTarget*> windows_;
    std::vector<ObjectId> opened_;
    AgentAccess agents_{[this] { return windows_; }, [this](ObjectId agent) { opened_.push_back(agent); }};
    CFilter strategy_{store_};
    std::optional<FilterEditor> editor_;
};

TEST_F(EditorTest, BuildsAStrategyCellByCell) {
    Open();
    EXPECT_THAT(RowTexts(Grid(), 0), ElementsAre("1", "", "", "", kAlways, "Pass ", ""));
    Click(*editor_, "Save");
    Type(*editor_, "Name", "office");
    Type(*editor_, "Author", "Ann");
    Click(*editor_, "Save");
    EXPECT_THAT(messages_.Take(), ElementsAre("This object has no name.", "Error in rule 1. Source address missing."));

    Press(*editor_, Qt::Key_L, Qt::AltModifier);
    EXPECT_EQ(editor_->focusWidget(), &Grid());
    Pick(*editor_, 0, Source, "ANY");
    Pick(*editor_, 0, Destination, "WEB");
    Pick(*editor_, 0, Service, "HTTP");
    ClickInCell(*editor_, 0, Action, {"Log"});
    EditCell(*editor_, 0, Comment, [](QDialog& dialog) {
        Type(Find<gui::NotesField>(dialog), "our\nsite");
        Screenshot(dialog, "strategy_comment");
        Click(dialog, "OK");
    });
    Click(*editor_, "Save");
    EXPECT_TRUE(Find<QLineEdit>(*editor_, "Name").isReadOnly());

    // Without an agent the strategy is saved all the same, and the editor stays.
    messages_.WillAnswer(Answer::Yes);
    Click(*editor_, "OK");
    EXPECT_THAT(messages_.Take(), ElementsAre(kInstallQuestion, "There is no connected agent to accept the strategy."));
    EXPECT_TRUE(editor_->isVisible());
    messages_.WillAnswer(Answer::No);
    Click(*editor_, "OK");
    EXPECT_THAT(messages_.Take(), ElementsAre(kInstallQuestion));
    EXPECT_FALSE(editor_->isVisible());

    FilterRule expected = Rule(any_, web_, http_, kActionPass | kActionLog);
    expected.comment = "our\r\nsite";
    store_.OpenObjectStore();
    EXPECT_THAT(Stored().Rules(), ElementsAre(expected));
    EXPECT_EQ(Stored().GetAuthor(), "Ann");
}

TEST_F(EditorTest, ShowsEachKindOfRule) {
    const ObjectId user = AddUser(store_, "USER1", "phrase");
    FilterRule given = NewRule();
    given.source.address = Ipv4(192, 0, 2, 77);
    given.destination.address = Ipv4(10, 0, 1, 53);
    given.service.given = {17, 53, 53};
    given.comment = "from the old store";
    FilterRule night =
        Rule(AddGroup(store_, "Scanners", {web_}), any_, http_, kActionReject | kActionAlert | kActionLog);
    night.time = ActivityTime::Between({22, 0}, {6, 30}, 0x3E);
    const ObjectId doomed = AddTcpService(store_, "TELNET", 23);
    strategy_.LoadObjectData(
        AddStrategy(store_, "OFFICE",
                    {night, Rule(user, web_, http_, 0x41),
                     Rule(AddGroup(store_, "Staff", {user}, GroupKind::Users), web_, http_, 0x51),
                     Rule(AddNetwork(store_, "Branch office", Ipv4(10, 2, 0, 0), 0xFFFF0000), web_, http_, 0x81), given,
                     Rule(any_, web_, doomed, kActionIgnore)}));
    store_.RemoveObject(doomed);
    Reopen();
    Screenshot(*editor_, "strategy_editor");

    EXPECT_THAT(Column(Action),
                ElementsAre("Reject Alert Log ", "Pass  ", "Pass Log  ", "Pass Encrypt ", "Pass ", "Ignore "));
    int row = 0;
    for (const char* icon : {"reject", "authenticate", "authenticate", "encryption", "pass", "ignore"})
        EXPECT_TRUE(HasIcon(row++, Action, icon)) << icon;
    EXPECT_LE(Grid().horizontalHeader()->length(), Grid().viewport()->width());
    EXPECT_TRUE(HasIcon(2, Source, "user_group"));
    EXPECT_EQ(Column(Source)[4], "192.0.2.77");
    EXPECT_EQ(strategy_.Rules()[4], given);
    Click(*editor_, "Save");
    EXPECT_THAT(messages_.Take(), ElementsAre("Error in rule 6. Service missing."));
}

TEST_F(EditorTest, MovesRulesFromTheKeyboard) {
    std::vector<FilterRule> rules(500, Rule(any_, web_, http_));
    for (size_t i = 0; i < rules.size(); ++i) rules[i].comment = std::to_string(i + 1);
    Open(rules);
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers more = {}) {
        Press(*editor_, key, Qt::ControlModifier | more);
    };

    press(Qt::Key_V);
    press(Qt::Key_X);
    press(Qt::Key_V);
    Press(*editor_, Qt::Key_Down);
    press(Qt::Key_C);
    press(Qt::Key_N, Qt::ShiftModifier);
    press(Qt::Key_V, Qt::ShiftModifier);
    EXPECT_THAT(Column(Comment).first(6), ElementsAre("2", "1", "3", "", "3", "4"));
    EXPECT_EQ(Column(Number).last(), "502");

    press(Qt::Key_End);
    press(Qt::Key_N);
    EXPECT_TRUE(Grid().viewport()->rect().contains(Grid().visualRect(Grid().model()->index(502, 1))));
    DriveDialog([&] { Press(*editor_, Qt::Key_Return); },
                [](QDialog& picker) { EXPECT_EQ(picker.windowTitle(), "Network objects"); });

    Click(*editor_, "Undo");
    EXPECT_EQ(strategy_.Rules(), rules);
    EXPECT_FALSE(Find(*editor_, "Paste after").isEnabled());
}

TEST_F(EditorTest, TheOnlyRuleStaysAndCancelAsksOnlyAfterAChange) {
    Open({Rule(any_, web_, http_)});
    Press(*editor_, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(strategy_.Rules().size(), 1);
    Click(*editor_, "Cancel");
    EXPECT_FALSE(editor_->isVisible());

    Reopen();
    Click(*editor_, "Add after");
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        messages_.WillAnswer(answer);
        Click(*editor_, "Cancel");
        EXPECT_THAT(messages_.Take(), ElementsAre(kExitQuestion));
        EXPECT_EQ(editor_->isVisible(), answer == Answer::No);
    }
    EXPECT_EQ(Stored().Rules().size(), 1);
}

TEST_F(EditorTest, AnObjectDeletedMeanwhileLeavesRulesAndClipboard) {
    Open({Rule(any_, web_, http_)});
    Click(*editor_, "Copy");
    store_.RemoveObject(web_);
    ASSERT_EQ(AddHost(store_, "HEIR", Ipv4(10, 9, 9, 9)), web_);
    Click(*editor_, "Paste after");
    EXPECT_THAT(Column(Destination), ElementsAre("", ""));
}

TEST_F(EditorTest, EditsTheActivityTime) {
    Open({Rule(any_, web_, http_)});
    EditCell(*editor_, 0, Time, [&](QDialog& dialog) {
        Screenshot(dialog, "strategy_time");
        Type(dialog, "Start time hour", "24");
        Type(dialog, "End time minute", "60");
        ExpectRefusal(dialog, "Invalid start time specified.", "Start time hour");
        Type(dialog, "Start time hour", "22");
        ExpectRefusal(dialog, "Invalid end time specified.", "End time minute");
        Type(dialog, "End time hour", "6");
        Type(dialog, "End time minute", "");
        Click(dialog, "Sunday");
        Click(dialog, "Wednesday");
        Click(dialog, "OK");
    });
    EditCell(*editor_, 0, Time, [](QDialog& dialog) { Click(dialog, "Monday"); });
    EXPECT_THAT(Column(Time), ElementsAre("From 22:00 to 06:00  Mon,Tue,Thu,Fri,Sat "));
}

TEST_F(EditorTest, AUserAsSourceMakesAnAuthenticationRule) {
    AddUser(store_, "USER1", "phrase");
    Open({Rule(any_, web_, http_, kActionReject)});
    EditCell(*editor_, 0, Destination, [](QDialog& picker) {
        EXPECT_THAT(ColumnTexts(Find<ObjectListView>(picker)), ElementsAre("ANY", "WEB"));
    });
    Pick(*editor_, 0, Source, "USER1");
    EditCell(*editor_, 0, Action, [&](QDialog& dialog) {
        EXPECT_FALSE(Find(dialog, "Reject").isEnabled() || Find(dialog, "Encryption").isEnabled());
        Click(dialog, "Authenticate");
        Type(dialog, "with an access for", "3");
        ExpectRefusal(dialog, "Please enter a value in range of 4 to 1440", "with an access for");
        Type(dialog, "with an access for", "45");
        Screenshot(dialog, "strategy_action_user");
        Click(dialog, "OK");
    });
    EXPECT_EQ(strategy_.Rules()[0].action, kActionPass | kActionAuthenticate);
    EXPECT_EQ(strategy_.Rules()[0].access_minutes, 45);

    Pick(*editor_, 0, Source, "WEB");
    EXPECT_EQ(strategy_.Rules()[0].action, kActionPass);
}

TEST_F(EditorTest, AnEncryptionRuleNeedsAPartnerWithAVpnId) {
    const ObjectId partner = AddPartnerAgent(store_, "GW2", "192.0.2.2", "");
    Open({Rule(any_, web_, http_, kActionReject)});
    EXPECT_FALSE(Find(*editor_, "VPN Partner's").isEnabled());
    EditCell(*editor_, 0, Action, [&](QDialog& dialog) {
        Click(dialog, "Encryption");
        Choose(dialog, "with algoritm", "RSA/RC4");
        const QString lifetime = "Time to live of security association";
        Type(dialog, lifetime, "601");
        ExpectRefusal(dialog, "Please enter an integer between 3 and 600.", lifetime);
        Type(dialog, lifetime, "60");
        Screenshot(dialog, "strategy_action_vpn");

        messages_.WillAnswer(Answer::No);
        Click(dialog, "OK");
        EXPECT_TRUE(dialog.isVisible());
        messages_.WillAnswer(Answer::Yes);
        DriveDialog([&] { Click(dialog, "OK"); },
                    [](QDialog& agent) {
                        Type(*agent.focusWidget(), "siteB");
                        Click(agent, "OK");
                    });
        EXPECT_THAT(messages_.Take(), testing::Each("Agent \"GW2\" has no VPN Id. Would you like to enter it?"));
    });
    EXPECT_EQ(strategy_.Rules()[0].action, kActionPass | kActionEncrypt);
    EXPECT_EQ(strategy_.Rules()[0].tunnel, (RuleTunnel{60, 30, 2, Ipv4(192, 0, 2, 2), "GW2", "siteB"}));
    EXPECT_THAT(opened_, ElementsAre(partner));

    AddPartnerAgent(store_, "LOST", "", "");
    Behind("VPN Partner's", [](QDialog& dialog) {
        Screenshot(dialog, "strategy_partners");
        EXPECT_THAT(ColumnTexts(Find<gui::CellGrid>(dialog), 1), ElementsAre("192.0.2.2", "Unknown"));
    });
    Click(*editor_, "OK");
    EXPECT_THAT(messages_.Take(), ElementsAre("Syntax error in an encryption rile  2"));
}

TEST_F(EditorTest, PartnersThatCannotBeReadStayTheStrategys) {
    AddPartnerAgent(store_, "GW1", "192.0.2.1", "siteA");
    Open({Rule(any_, web_, http_, kActionPass | kActionEncrypt)});
    ASSERT_EQ(strategy_.ApplyChanges(), Result::Ok);
    const ObjectId partners = strategy_.GetPartnersId();
    store_.SetSetting(MakeObjectSectionName(ObjectType::VpnPartners, partners), "DataStrNumbhconnect0", "0");
    const std::string damaged = StoreText(store_);
    Reopen();
    Click(*editor_, "VPN Partner's");
    EXPECT_THAT(messages_.Take(), ElementsAre(testing::HasSubstr("cannot be read")));
    EXPECT_EQ(strategy_.GetPartnersId(), partners);
    EXPECT_EQ(StoreText(store_), damaged);
}

TEST_F(EditorTest, APartnerCanBeCreatedOnTheSpot) {
    AddPartnerAgent(store_, "ZURICH", "192.0.2.2", "siteB");
    Open({Rule(any_, web_, http_)});
    EditCell(*editor_, 0, Action, [](QDialog& dialog) {
        Click(dialog, "Encryption");
        DriveDialog([&] { Click(dialog, "New agent"); },
                    [](QDialog& agent) {
                        Type(agent, "Name", "BERN");
                        Type(agent, "Host address or IP name", "10.0.0.3");
                        Type(agent, "Agent's IP address as seen from the Internet", "192.0.2.3");
                        Type(agent, "Agent's VPN ID", "siteC");
                        Click(agent, "OK");
                    });
        Click(dialog, "OK");
    });
    EXPECT_EQ(strategy_.Rules()[0].tunnel, (RuleTunnel{30, 30, 1, Ipv4(192, 0, 2, 3), "BERN", "siteC"}));
    EXPECT_THAT(opened_, ElementsAre(store_.FindObjectByName("BERN", ObjectType::Agent)));
}

TEST_F(EditorTest, APartnerIsMatchedByItsWholeNameAndOutlivesACancelledChange) {
    AddPartnerAgent(store_, "GW2", "192.0.2.2", "siteB");
    std::vector<FilterRule> rules(2, Rule(any_, web_, http_, kActionPass | kActionEncrypt));
    rules[0].tunnel.partner_name = "GW";
    rules[1].tunnel.partner_name = "gw2";
    Open(rules);
    for (const int row : {0, 1}) {
        EditCell(*editor_, row, Action, [&](QDialog& dialog) {
            EXPECT_EQ(TextOf(dialog, "Partner agent"), row == 0 ? "" : "GW2");
            Click(dialog, "Encryption");
            Click(dialog, "OK");
        });
    }
    EXPECT_FALSE(Find(*editor_, "VPN Partner's").isEnabled());
    messages_.WillAnswer(Answer::Yes);
    Click(*editor_, "Cancel");
    messages_.Take();
    EXPECT_EQ(store_.GetObjectType(Stored().GetPartnersId()), ObjectType::VpnPartners);
}

TEST_F(EditorTest, NewPropertiesStayOnlyWithASavedStrategy) {
    Open({Rule(any_, web_, http_)});
    const Drive accept = [](QDialog& dialog) { Click(dialog, "OK"); };
    Behind("Properties", accept);
    messages_.WillAnswer(Answer::Yes);
    Click(*editor_, "Cancel");
    EXPECT_THAT(messages_.Take(), ElementsAre(kExitQuestion));
    EXPECT_THAT(store_.ListObjects(ObjectType::Properties), IsEmpty());

    Reopen();
    Behind("Properties", accept);
    Click(*editor_, "Save");
    Behind("Properties", accept);
    Click(*editor_, "Cancel");
    EXPECT_EQ(store_.GetObjectType(Stored().GetPropertiesId()), ObjectType::Properties);
    EXPECT_EQ(store_.ListObjects(ObjectType::Properties).size(), 1);
}

TEST_F(EditorTest, InstallsOnTheChosenAgentAndMayTryAgain) {
    FakeAgent watched(store_, "WATCHED", "192.0.2.1", "a");
    FakeAgent first(store_, "GW1", "192.0.2.2", "b");
    FakeAgent second(store_, "GW2", "192.0.2.3", "");
    watched.commander = false;
    windows_ = {&watched, &first, &second};
    Open({Rule(any_, web_, http_, kActionPass | kActionEncrypt)});

    Install([&](QDialog& dialog) {
        auto& list = Find<QListWidget>(dialog);
        EXPECT_THAT(ColumnTexts(list), ElementsAre(" '' GW1 '' ", " '' GW2 '' "));
        Click(dialog, "Install");
        ClickCell(list, 0);
        std::erase(windows_, &first);
        Click(dialog, "Install");
        EXPECT_THAT(messages_.Take(), ElementsAre("Please select an agent", "Agent GW1 is not connected."));

        ClickCell(list, 1);
        DriveDialog([&] { Click(dialog, "Install"); },
                    [](QDialog& question) {
                        Click(question, "OK");
                        Press(question, Qt::Key_Escape);
                        Screenshot(question, "strategy_vpn_id");
                        Type(question, "VPN ID", "siteC");
                        Click(question, "OK");
                    });
        EXPECT_EQ(ReadAgentEntity(store_, second.id), "siteC");
        EXPECT_EQ(second.received, strategy_.GetId());

        for (const auto& [result, status] :
             {std::pair{InstallResult::Failed, "Installed" + QString(38, ' ') + "failed"},
              {InstallResult::NoEncryption, "Installed  failed ! This agent not support encryption driver......."}}) {
            EXPECT_EQ(TextOf(dialog, "Status"), "In progress....");
            EXPECT_FALSE(Find(dialog, "Install").isEnabled());
            second.done(result, "The encryption feature is not installed on the agent.");
            ASSERT_TRUE(WaitFor([&] { return Find(dialog, "Install").isEnabled(); }));
            EXPECT_EQ(TextOf(dialog, "Status"), status);
            Screenshot(dialog, "strategy_install");
            Click(dialog, "Install");
        }
        second.done(InstallResult::Installed, {});
        EXPECT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
    });
    EXPECT_THAT(messages_.Take(), ElementsAre("The strategy has been installed"));
    EXPECT_FALSE(editor_->isVisible());
}

TEST_F(EditorTest, SaysWhyNoAgentWillDoAndDropsALateResult) {
    FakeAgent agent(store_, "GW1", "192.0.2.1", "");
    windows_ = {&agent};
    Open({Rule(any_, web_, http_)});
    for (const auto& [lacking, text] :
         {std::pair{&agent.firewall, "There is no firewall installed on the agent"},
          {&agent.commander, "There is no connected agent \"controlling\" to accept the strategy"}}) {
        *lacking = false;
        messages_.WillAnswer(Answer::Yes);
        Click(*editor_, "OK");
        EXPECT_THAT(messages_.Take(), ElementsAre(kInstallQuestion, text));
        *lacking = true;
    }

    Install([](QDialog& dialog) {
        Click(dialog, "Install");
        Click(dialog, "Cancel");
    });
    agent.done(InstallResult::Installed, {});
    QCoreApplication::processEvents();
    EXPECT_THAT(messages_.Take(), IsEmpty());
}

TEST_F(EditorTest, TheListOpensAndDeletesStrategies) {
    CFilterProperties properties(store_);
    AddStrategy(store_, "OFFICE", {Rule(any_, web_, http_, kActionPass | kActionEncrypt)}, AddObject(properties, ""));
    store_.WriteObjectRecord(AddStrategy(store_, "BROKEN", {}), RecordTag::Filter, Bytes{'x'});
    CFilterListDlg list(store_, agents_, nullptr);
    Show(list);
    Screenshot(list, "strategy_list");
    auto& lines = Find<ObjectListView>(list);

    Choose(lines, "BROKEN");
    Click(list, "Edit");
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("cannot be read")));

    Choose(lines, "OFFICE");
    DriveDialog([&] { Click(list, "Edit"); },
                [](QDialog& editor) { EXPECT_TRUE(Find<QLineEdit>(editor, "Name").isReadOnly()); });
    messages_.WillAnswer(Answer::Yes);
    Click(list, "Delete");
    messages_.Take();
    EXPECT_THAT(ColumnTexts(lines), ElementsAre("BROKEN"));
    EXPECT_THAT(store_.ListObjects(std::array{ObjectType::Properties, ObjectType::VpnPartners}), IsEmpty());
}

}  // namespace
}  // namespace quorvane::console
