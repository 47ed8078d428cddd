// From a refused connection on a real gateway to the console's grids, and from there back to a temporary rule.

#include "tests/support/console/console_fixture.h"
#include "tests/support/database/sample_records.h"
#include "tests/support/gateway/gateway.h"
#include "tests/support/lab/traffic.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/strategy/stored_strategies.h"

namespace quorvane::test {
namespace {

constexpr Endpoint kTelnet{Site::kOutside, 23};

class AlertAction : public ConsoleTest {
protected:
    ~AlertAction() override { DropConsole(); }

    console::AgentSession& TakeControl() {
        const console::ObjectId agent = AddAgent(Store(), kLongAgentName, Site::kGatewayInside);
        Frame().SetControllingPassword("secret1");
        DriveDialog([&] { Frame().OpenAgentWindow(agent); },
                    [](QDialog& key) {
                        for (const char* field : {"New key", "Confirm key"}) Type(key, field, "abcd1234");
                        Click(key, "OK");
                    });
        console::AgentSession& session = *TheConsole().agents.FindSession(agent);
        EXPECT_TRUE(WaitFor([&] { return session.Settings().key == "abcd1234"; }));
        return session;
    }

    void RefuseTelnetWithAlert(console::AgentSession& session) {
        const console::ObjectId anywhere = AddRange(Store(), "anywhere", 1, 0xFFFFFFFE);
        const console::FilterRule rule =
            Rule(anywhere, anywhere, AddTcpService(Store(), "terminal", kTelnet.port), kActionReject | kActionAlert);
        std::optional<bool> installed;
        session.InstallFirewallStrategy(AddStrategy(Store(), "OFFICE", {rule}),
                                        [&](const console::CommandResult& result) { installed = result.Succeeded(); });
        ASSERT_TRUE(WaitFor([&] { return installed.has_value(); }));
        ASSERT_TRUE(*installed);
    }

    ProtectedSite site_;
    EchoServer server_{site_.outside, kTelnet.port};
    Host::Visit visit_{site_.inside};
};

TEST_F(AlertAction, ARefusedConnectionIsShownAndItsActionLetsItThrough) {
    StartConsole();
    console::AgentSession& session = TakeControl();
    RefuseTelnetWithAlert(session);
    site_.inside.Run("socat -u /dev/null TCP:192.0.2.9:23,sourceport=1045,connect-timeout=1");

    auto& alerts = Find<gui::CRowGridCtrl>(Frame(), "Alerts");
    ASSERT_TRUE(WaitFor([&] { return RowTexts(alerts, 0).front() == kLongAgentName; }));
    EXPECT_THAT(RowTexts(alerts, 0).mid(2, 4),
                testing::ElementsAre("Notification indicated in rule.", "10.0.0.5", "192.0.2.9", "telnet"));
    EXPECT_EQ(alerts.model()->index(0, 1).data(Qt::ToolTipRole).toString(), "Reject");

    DriveDialog([&] { Click(*alerts.parentWidget(), "Action"); },
                [&](QDialog& commands) {
                    Click(commands, "Pass");
                    messages_.WillAnswer(Answer::Yes);
                    Click(commands, "Execute");
                    EXPECT_TRUE(WaitFor([&] { return TextOf(commands, "Outcome") == "Succeded"; }));
                    Screenshot(commands, "alert_action");
                });
    EXPECT_THAT(messages_.Take(), testing::ElementsAre(testing::HasSubstr("install temporary rule")));
    EXPECT_TRUE(TcpEchoes(site_.inside, kTelnet));

    // Each reload polls the agent, whose log is fetched once it has grown.
    auto& logs = Find<gui::CRowGridCtrl>(Frame(), "Logs");
    EXPECT_TRUE(WaitFor([&] {
        session.ReloadAgent();
        return ColumnTexts(logs, console::GridRow::kMessage).contains("Manager has logged in");
    }));
    Screenshot(Frame(), "alert_in_console");
}

}  // namespace
}  // namespace quorvane::test
