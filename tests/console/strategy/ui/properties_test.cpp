#include <QListWidget>

#include "console/shell/address_objects.h"
#include "console/strategy/ui/properties_dialog.h"
#include "console/strategy/ui/properties_sub_dialogs.h"
#include "platform/address.h"
#include "platform/gui/row_grid.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/objects/stored_objects.h"

namespace quorvane::console {
namespace {

using namespace test;
using testing::ElementsAre;

class PropertiesDialogTest : public GuiTest {
protected:
    PropertiesDialogTest() {
        EXPECT_EQ(store_.OpenObjectStore(), Result::Ok);
        lan_ = AddNetwork(store_, "LAN", Ipv4(10, 0, 1, 0), 0xFFFFFF00);
        CHost limited(store_);
        limited.SetTrafficControl({.enabled = true, .limit_bytes = 2048});
        AddObject(limited, "KIOSK");
    }

    void Open() { Show(dialog_.emplace(properties_, nullptr)); }

    // Drives a sub-dialog and confirms it.
    void Behind(const QString& button, const std::function<void(QDialog&)>& drive) {
        DriveDialog([&] { Click(*dialog_, button); },
                    [&](QDialog& sub) {
                        drive(sub);
                        Screenshot(sub, "properties_" + button.left(4));
                        Click(sub, "OK");
                        EXPECT_FALSE(sub.isVisible());
                    });
    }

    // Each of `refused` is out of range; `accepted` stays in the field.
    void ExpectRange(QWidget& dialog, const QString& field, const std::string& refusal, const QStringList& refused,
                     const QString& accepted) {
        for (const QString& text : refused) {
            Type(dialog, field, text);
            ExpectRefusal(dialog, refusal, field);
        }
        Type(dialog, field, accepted);
    }

    void Add(QWidget& dialog, const QString& field, const QString& text) {
        Type(dialog, field, text);
        Press(dialog, Qt::Key_Return);
    }

    StrategySettings Accept() {
        Click(*dialog_, "OK");
        return LoadObject<CFilterProperties>(store_, properties_.GetId()).value().Settings();
    }

    ObjectStore store_;
    ObjectId lan_;
    CFilterProperties properties_{store_};
    std::optional<PropertiesDialog> dialog_;
    StrategySettings expected_;
    FirewallSettings& firewall_ = expected_.block.firewall;
    FwParams& params_ = expected_.block.params;
};

TEST_F(PropertiesDialogTest, StoresItsOwnFields) {
    Open();
    ExpectRange(*dialog_, "Backward rule's lifetime",
                "The  \" Backward rule's lifetime \"  value must be \nin range of  1  through  3600 ",
                {"0", "3601", ""}, "120");
    EXPECT_FALSE(Find(*dialog_, "Second acknowledge time-out").isEnabled());
    Click(*dialog_, "Enable TCP SYN flooding attack control");
    ExpectRange(*dialog_, "Second acknowledge time-out", OutOfRangeText("Second acknowledge time-out", 1, 600), {"601"},
                "600");
    Click(Find(*dialog_, "SYN flooding"), "Log");
    Click(Find(*dialog_, "Frames that no rule accepts"), "Alert");
    Click(*dialog_, "Reject");
    Click(*dialog_, "Extended frame logging");

    for (const char* text : {"10.0.0.12", "10.0.0.1", "la", "10.0.0.1", "nowhere", "255.255.255.255", "10.0.0.7"})
        Add(*dialog_, "Network", text);
    EXPECT_THAT(messages_.Take(),
                ElementsAre("Duplicate monitored network object.", "Invalid IP address.", "Invalid IP address."));
    Choose(*dialog_, "monitored networks", "10.0.0.12");
    Click(*dialog_, "< Remove");
    Screenshot(*dialog_, "properties");

    params_.idle_seconds = 120;
    params_.default_action = kActionReject | kActionAlert;
    params_.refuse_when_queue_full = 0;
    expected_.syn_flood = {.enabled = 1, .log_resets = 1, .probe_age = 600};
    expected_.monitored_networks = {{.address = Ipv4(10, 0, 0, 1)}, {lan_}, {.address = Ipv4(10, 0, 0, 7)}};
    EXPECT_EQ(Accept(), expected_);
}

TEST_F(PropertiesDialogTest, FullListsRefuseMoreAndDefaultEmptiesThem) {
    StrategySettings& settings = properties_.Settings();
    for (uint32_t i = 1; i <= 64; ++i) settings.monitored_networks.push_back({.address = i});
    for (uint32_t i = 1; i <= 20; ++i) settings.alert_destinations.push_back({i, {}});
    settings.block.params.default_action = kActionPass | kActionLog;
    Open();
    Add(*dialog_, "Network", "LAN");
    Behind("Alerts...", [&](QDialog& sub) { Add(sub, "Host", "10.0.0.1"); });
    EXPECT_THAT(messages_.Take(), ElementsAre("Too many monitored networks (more than  64).",
                                              "Too many alert destinations (more than 20)."));

    messages_.WillAnswer(Answer::Yes);
    Click(*dialog_, "Default");
    messages_.Take();
    EXPECT_EQ(Accept(), StrategySettings{});
}

TEST_F(PropertiesDialogTest, AlertsAndLogs) {
    Open();
    Behind("Alerts...", [&](QDialog& sub) {
        ExpectRange(sub, "Alert excessive time", OutOfRangeText("Alert excessive time", 60, 65535), {"59", "65536"},
                    "65535");
        Click(sub, "Enable suspicious time derivation alert");
        for (const char* text : {"10.0.0.12", "10.0.0.1", "10.0.0.12", "", "localhost"}) Add(sub, "Host", text);
        EXPECT_THAT(messages_.Take(), ElementsAre("Duplicate alert destination address.", "Invalid IP address."));
        EXPECT_TRUE(WaitFor([&] { return Find<QListWidget>(sub).count() == 3; }));
    });
    DriveDialog([&] { Click(*dialog_, "Alerts..."); },
                [](QDialog& sub) {
                    Click(sub, "Delete");
                    Click(sub, "Cancel");
                });
    Behind("Logs...", [&](QDialog& sub) {
        ExpectRange(sub, "Logs excessive time ( secs )", OutOfRangeText("Logs excessive time", 60, 65535), {"59"},
                    "61");
    });

    firewall_.alert_repeat_seconds = 65535;
    firewall_.time_frame_alert = 1;
    firewall_.log_keep_seconds = 61;
    expected_.alert_destinations = {{Ipv4(10, 0, 0, 12), ""}, {Ipv4(10, 0, 0, 1), ""}, {kLoopbackAddress, "localhost"}};
    EXPECT_EQ(Accept(), expected_);
}

TEST_F(PropertiesDialogTest, ADisabledGroupKeepsItsValues) {
    Open();
    Behind("Real time", [&](QDialog& sub) {
        ExpectRange(sub, "When there are", OutOfRangeText("Events number", 1, 65535), {"0"}, "0");
        Click(sub, "Enable invalid password calculation");
        QWidget& sessions = Find(sub, "Short TCP sessions");
        Type(sessions, "When", "7");
        Type(sessions, "shorter than", "2");
        Type(sessions, "happen in", "11");
        Click(sessions, "Suspend for");
        Type(sessions, "Suspend for minutes", "9");
        Type(sub, "A frame comes", "30");
    });
    Behind("Traffic", [&](QDialog& sub) {
        EXPECT_THAT(RowTexts(Find<gui::CellGrid>(sub), 0), ElementsAre("KIOSK", "2K"));
        ExpectRange(sub, "Traffic calculation period", OutOfRangeText("Time period", 1, 65535), {"0"}, "15");
    });

    firewall_.passwords.enabled = 0;
    firewall_.short_sessions = {1, 7, 11, kActionAlert | kActionSuspend, 9};
    firewall_.short_session_minutes = 2;
    firewall_.time_frame_tolerance = 30;
    firewall_.traffic_minutes = 15;
    EXPECT_EQ(Accept(), expected_);
}

TEST_F(PropertiesDialogTest, ServicesSpoofingAndPorts) {
    Open();
    Behind("Special services", [](QDialog& sub) { Click(sub, "Enable port mapper control"); });
    Behind("Spoofing control", [&](QDialog& sub) {
        EXPECT_FALSE(Find(sub, "< Add").isEnabled());
        Click(sub, "Enable spoofing control");
        for (int twice = 0; twice < 2; ++twice) {
            Choose(sub, "Network", "LAN");
            Click(sub, "< Add");
        }
        EXPECT_THAT(messages_.Take(), ElementsAre("Duplicate excepted network object."));
    });
    CAdvancedSettingsDlg advanced(properties_.Settings(), nullptr);
    Show(advanced);
    // Port 0 would leave the agent where no console finds it.
    ExpectRange(advanced, "Management IP port", OutOfRangeText("Management IP port", 1, 65535), {"0"}, "1500");
    ExpectRange(advanced, "Alerts IP port", OutOfRangeText("Alerts IP port", 1, 65535), {"0"}, "1601");
    Screenshot(advanced, "properties_advanced");
    Click(advanced, "OK");

    params_.rpc_rules = 0;
    params_.anti_spoofing = 1;
    params_.agent_udp_port = 1601;
    expected_.spoofing_networks = {{lan_}};
    EXPECT_EQ(Accept(), expected_);
}

}  // namespace
}  // namespace quorvane::console
