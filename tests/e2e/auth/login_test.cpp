#include <gmock/gmock.h>

#include "auth/client/ui/client_dialog.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "protocol/property_messages.h"
#include "protocol/record_codec.h"
#include "tests/auth/sample_user.h"
#include "tests/support/eventually.h"
#include "tests/support/gateway/gateway.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/lab/traffic.h"

namespace quorvane::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr Endpoint kServer{Site::kInside, 80};
constexpr Endpoint kStranger{Ipv4(192, 0, 2, 10)};

// The real client window on the outside host, before a real gateway.
class UserLogin : public GuiTest {
protected:
    UserLogin() {
        site_.outside.Must("ip address add 192.0.2.10/24 dev eth0");
        std::string problem;
        session_.emplace(LoadSharedKeys(problem).value().client_key_text);
        Show(client_.emplace(*session_, BinDir() / "QuorvDll32.so"));
        EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("Warning.Can't open file ")));
        Type(*client_, "User name", "user1");
        Type(*Find<QComboBox>(*client_, "Accessed IP address").lineEdit(), "192.0.2.1");
    }

    void Install(const std::vector<AgentAuthRule>& users) {
        const StrategyLabel strategy{.name = "USERS"};
        const AgentRule matches_nothing{.source = RuleAddresses::Host(0)};
        manager_.AskInParts(Request::LoadFwFilter, EncodeFilterMessages(strategy, {&matches_nothing, 1}));
        manager_.AskInParts(Request::LoadAuthFilter, EncodeAuthFilterMessages(strategy, users));
        ASSERT_EQ(manager_.AskInParts(Request::LoadFwProperties, EncodePropertyMessages({})).back(), Reply::Ok);
    }

    // Expects that sequence number, and gives what the client says to the phrase.
    std::string LogIn(const QString& sequence, const QString& phrase) {
        DriveDialog([&] { Click(*client_, "Login"); },
                    [&](QDialog& dialog) {
                        EXPECT_EQ(TextOf(dialog, "User challenge"), "ab12");
                        EXPECT_EQ(TextOf(dialog, "Password sequence number"), sequence);
                        Type(dialog, "Your secret phrase", phrase);
                        Screenshot(dialog, "one-time-password");
                        Screenshot(*client_, "authentication-client");
                        Click(dialog, "Send");
                    });
        return NextMessage();
    }

    std::string NextMessage() {
        if (!WaitFor([&] { return !messages_.Empty(); })) return "nothing";
        client_->showNormal();
        return messages_.Take().front();
    }

    void ExpectAlert(AlertId id) {
        AlertRecord alert = manager_.NextAlert();
        while (alert.id == AlertId::RuleNotification) alert = manager_.NextAlert();  // the user's traffic
        EXPECT_EQ(alert.id, id);
        EXPECT_EQ(alert.source, Site::kOutside);
        EXPECT_EQ(alert.filter_name, "user1");
    }

    ProtectedSite site_{kAllFacilities, {"-D"}};
    Manager manager_ = site_.quorvane.Commander();
    EchoServer server_{site_.inside, kServer.port};
    Host::Visit on_outside_host_{site_.outside};
    std::optional<auth::LoginSession> session_;
    std::optional<auth::ClientDialog> client_;
};

TEST_F(UserLogin, TheRightPhraseOpensTheRuleForThatHostUntilLogout) {
    Install({SampleUser()});
    EXPECT_EQ(LogIn("99", "wrong"), "Access denied");
    ExpectAlert(AlertId::AuthenticationFailed);
    EXPECT_TRUE(TcpIsDropped(site_.outside, kServer));

    DriveDialog([&] { Click(*client_, "Login"); },
                [&](QDialog& dialog) {
                    const UniqueFd stranger = OpenUdp(kStranger);
                    SendDatagram(stranger.Get(), {Site::kGatewayOutside, kAuthRequestPort},
                                 Encoded(EncodeAuthUdpRequest, {.user = "user1"}));
                    ASSERT_EQ(WaitReadable(stranger.Get(), kToPass), IoResult::Done);
                    Type(dialog, "Your secret phrase", "opensesame");
                    Click(dialog, "Send");
                });
    EXPECT_EQ(NextMessage(), "Access granted");
    ExpectAlert(AlertId::UserAuthenticated);
    EXPECT_TRUE(TcpEchoes(site_.outside, kServer));
    EXPECT_TRUE(TcpIsDropped(site_.outside, kServer, kStranger));
    EXPECT_THAT(IdsOf(manager_.FetchLog()), Contains(LogId::UserRuleActivated));

    Click(*client_, "Logout");
    EXPECT_EQ(NextMessage(), "You have logged out !");
    ExpectAlert(AlertId::UserLoggedOff);
    EXPECT_TRUE(TcpIsDropped(site_.outside, kServer));

    Click(*client_, "Cancel");
    EXPECT_EQ(AsText(ReadFile(auth::ClientSettingsFile()).value()),
              "[QUORVCLIENT]\nName=user1\nAddress=192.0.2.1,\nMetHod=One-time password\nLastIP=192.0.2.1\n");
}

TEST_F(UserLogin, TheChainOutlastsAnInstallationButNotANewSave) {
    AgentAuthRule user = SampleUser(80, 3);
    Install({user});
    EXPECT_EQ(LogIn("2", "opensesame"), "Access granted");
    Install({user});
    EXPECT_EQ(LogIn("1", "opensesame"), "Access granted");
    Click(*client_, "Login");
    EXPECT_TRUE(WaitFor([&] { return TextOf(*client_, "Status") == "Ready"; }));
    EXPECT_TRUE(site_.quorvane.Agent().WaitForOutput("Authentication password depleted "));

    ++user.update_counter;
    Install({user});
    EXPECT_EQ(LogIn("2", "opensesame"), "Access granted");

    Install({});
    Click(*client_, "Login");
    EXPECT_TRUE(site_.quorvane.Agent().WaitForOutput("Is not found in the file the name of the user "));
    EXPECT_TRUE(TcpIsDropped(site_.outside, kServer));
}

}  // namespace
}  // namespace quorvane::test
