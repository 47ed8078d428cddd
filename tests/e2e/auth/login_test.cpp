#include <thread>

#include <gmock/gmock.h>

#include "agent/auth/request_threads.h"
#include "auth/client/ui/client_dialog.h"
#include "platform/address.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "protocol/counters_messages.h"
#include "protocol/property_messages.h"
#include "protocol/record_codec.h"
#include "tests/auth/sample_user.h"
#include "tests/support/desktop/desktop.h"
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

class GatewayWithUsers : public GuiTest {
protected:
    GatewayWithUsers() { site_.outside.Must("ip address add 192.0.2.10/24 dev eth0"); }

    void Install(const std::vector<AgentAuthRule>& users,
                 const std::vector<AgentRule>& rules = {{.source = RuleAddresses::Host(0)}}) {
        const StrategyLabel strategy{.name = "USERS"};
        manager_.AskInParts(Request::LoadFwFilter, EncodeFilterMessages(strategy, rules));
        manager_.AskInParts(Request::LoadAuthFilter, EncodeAuthFilterMessages(strategy, users));
        ASSERT_EQ(manager_.AskInParts(Request::LoadFwProperties, EncodePropertyMessages({})).back(), Reply::Ok);
    }

    ProtectedSite site_{kAllFacilities, {"-D"}};
    Manager manager_ = site_.quorvane.Commander();
    EchoServer server_{site_.inside, kServer.port};
};

// What the agent sends to `socket` within two seconds.
std::vector<Bytes> Answers(const UniqueFd& socket) {
    std::vector<Bytes> answers;
    const Deadline deadline(std::chrono::seconds(2));
    while (WaitReadable(socket.Get(), deadline.Left()) == IoResult::Done) {
        Bytes answer(AuthUdpReply::kSize + 1);
        answer.resize(std::min(ReceiveDatagram(socket.Get(), answer).value().size, answer.size()));
        answers.push_back(std::move(answer));
    }
    return answers;
}

// The client's window on the outside host.
class UserLogin : public GatewayWithUsers {
protected:
    UserLogin() {
        std::string problem;
        session_.emplace(LoadSharedKeys(problem).value().client_key_text);
        Show(client_.emplace(*session_, BinDir() / "QuorvDll32.so"));
        EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("Warning.Can't open file ")));
        Type(*client_, "User name", "user1");
        Type(*Find<QComboBox>(*client_, "Accessed IP address").lineEdit(), "192.0.2.1");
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
    EXPECT_TRUE(TcpEchoes(site_.outside, kServer));

    Install({});
    Click(*client_, "Login");
    EXPECT_TRUE(site_.quorvane.Agent().WaitForOutput("Is not found in the file the name of the user "));
    EXPECT_TRUE(TcpIsDropped(site_.outside, kServer));
}

TEST_F(UserLogin, TwentyLoginRequestsASecondHoldUpNoTraffic) {
    Install({SampleUser()});
    EXPECT_EQ(LogIn("99", "opensesame"), "Access granted");
    // The same fetches with and without the flood, on the same machine at the same time: an event thread that waited
    // out each request would hold them for seconds, where they take milliseconds.
    const auto fetches = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int fetch = 0; fetch < 40; ++fetch) EXPECT_TRUE(TcpEchoes(site_.outside, kServer)) << fetch;
        return std::chrono::steady_clock::now() - start;
    };
    const auto calm = fetches();
    const UniqueFd stranger = OpenUdp(kStranger);
    const std::jthread flood([&](const std::stop_token& stop) {
        for (uint32_t counter = 0; !stop.stop_requested(); ++counter) {
            SendDatagram(
                stranger.Get(), {Site::kGatewayOutside, kAuthRequestPort},
                Encoded(EncodeAuthUdpRequest, {.user = counter % 2 == 0 ? "user1" : "nobody", .counter = counter}));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    EXPECT_TRUE(site_.quorvane.Agent().WaitForOutput("Received excess UDP-request !"));
    EXPECT_LT(fetches(), 5 * calm + std::chrono::seconds(1));
}

// A stranger's connections to a public server fill the rule table with their answer rules; the user's rule takes the
// place of the idlest.
TEST_F(UserLogin, AUserLogsInWhileAStrangerFillsTheRuleTable) {
    constexpr uint16_t kPublic = 8080;
    const EchoServer public_server(site_.inside, kPublic);
    Install({SampleUser()}, {{.destination = RuleAddresses::Host(Site::kInside),
                              .protocol = kProtocolTcp,
                              .destination_ports = RulePorts::Only(kPublic),
                              .action = kActionPass}});
    for (size_t connection = 0; connection < kMaxFwRules + 100; ++connection) {
        ASSERT_TRUE(ConnectTcp({Site::kInside, kPublic}, kToPass, nullptr, kStranger)) << connection;
    }
    EXPECT_EQ(LogIn("99", "opensesame"), "Access granted");
    EXPECT_TRUE(TcpEchoes(site_.outside, kServer));
    EXPECT_TRUE(TcpIsDropped(site_.outside, kServer, kStranger));
}

// Strangers at fifteen addresses, more than all the places that log-ins may take, with connections that only open one.
class StrangersHoldingLogins : public UserLogin {
protected:
    static constexpr uint32_t kStrangers = 15;

    StrangersHoldingLogins() {
        for (uint32_t stranger = 1; stranger < kStrangers; ++stranger) {
            site_.outside.Must(fmt::format("ip address add {}/24 dev eth0", hostadtoa(kStranger.address + stranger)));
        }
    }

    void Hold() {
        for (uint32_t stranger = 0; stranger < kStrangers; ++stranger) {
            for (size_t place = 0; place < agent::RequestThreads::kMostOfOneClient; ++place) {
                const Endpoint from{kStranger.address + stranger};
                sessions_.push_back(ConnectTcp({Site::kGatewayOutside, kDefaultAgentTcpPort}, kToPass, nullptr, from));
                ASSERT_TRUE(sessions_.back());
                SendAuthFrame(sessions_.back().Get(), ToMessage(AuthOpening()), "any key!");
            }
        }
    }

    std::vector<UniqueFd> sessions_;
};

TEST_F(StrangersHoldingLogins, IdleSessionsLockNobodyOut) {
    Install({SampleUser()});
    Hold();
    // The one that has waited longest gives way, to a later stranger and then to the user.
    EXPECT_EQ(WaitReadable(sessions_.front().Get(), kToPass), IoResult::Done) << "the agent hangs up";
    EXPECT_EQ(LogIn("99", "opensesame"), "Access granted");
    EXPECT_EQ(WaitReadable(sessions_.back().Get(), kToBeRefused), IoResult::TimedOut) << "a later one still waits";
}

// The user has the challenge and is typing the phrase when the strangers come, all of them.
TEST_F(StrangersHoldingLogins, NewcomersCutShortNoUserWhoIsAnswering) {
    Install({SampleUser()});
    DriveDialog([&] { Click(*client_, "Login"); },
                [&](QDialog& dialog) {
                    Hold();
                    const size_t over = sessions_.size() - agent::RequestThreads::kMostAtOnce;
                    ASSERT_EQ(WaitReadable(sessions_[over - 1].Get(), kToPass), IoResult::Done) << "all are in";
                    Type(dialog, "Your secret phrase", "opensesame");
                    Click(dialog, "Send");
                });
    EXPECT_EQ(NextMessage(), "Access granted");
    EXPECT_TRUE(TcpEchoes(site_.outside, kServer));
}

TEST_F(GatewayWithUsers, TheAgentAnswersKnownNamesOnceAtATimeAndConfirmsEveryLogout) {
    Install({SampleUser()});
    const Host::Visit on_outside_host(site_.outside);
    const Endpoint agent{Site::kGatewayOutside, kAuthRequestPort};
    const auto ask = [&](const UniqueFd& socket, AuthUdpRequest request) {
        ASSERT_TRUE(SendDatagram(socket.Get(), agent, Encoded(EncodeAuthUdpRequest, request)));
    };
    const auto sessions = [](const std::vector<Bytes>& answers) {
        std::vector<uint32_t> numbers;
        for (const Bytes& answer : answers) numbers.push_back(Decoded(DecodeAuthUdpReply, answer).value().session);
        return numbers;
    };

    // An answer to the request port would be taken for another request.
    const UniqueFd from_request_port = OpenUdp({.port = kAuthRequestPort});
    const UniqueFd agents_port = OpenUdp({.port = kDefaultAgentUdpPort});
    ask(from_request_port, {.user = "user1", .counter = 3});
    const std::vector<Bytes> answers = Answers(agents_port);
    EXPECT_THAT(sessions(answers), ElementsAre(3));
    EXPECT_EQ(Decoded(DecodeAuthUdpReply, answers.at(0)).value().addresses[0], Site::kGatewayOutside);

    const UniqueFd client = OpenUdp();
    ask(client, {.user = "user1", .counter = 5});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ask(client, {.user = "user1", .counter = 6});
    EXPECT_THAT(sessions(Answers(client)), ElementsAre(5));
    EXPECT_TRUE(site_.quorvane.Agent().WaitForOutput("Received excess UDP-request !"));

    ask(client, {.user = "User1"});
    EXPECT_THAT(Answers(client), testing::IsEmpty());

    ask(client, {.user = "user1", .kind = AuthRequestKind::Logout});
    const std::vector<Bytes> confirmations = Answers(client);
    EXPECT_EQ(confirmations.size(), 4U);
    EXPECT_TRUE(std::ranges::all_of(confirmations, IsLogoutConfirmation));
}

// A datagram from outside that claims an inside source is refused, and nothing answers it: the answer would go to
// the inside host that it names.
TEST_F(GatewayWithUsers, AnswersNoLoginDatagramWithAForgedSource) {
    Install({SampleUser()});
    site_.outside.Must("ip address add 10.0.0.5/32 dev eth0");
    const Endpoint named{Site::kInside, 5000};
    const UniqueFd victim = site_.inside.In([&] { return OpenUdp(named); });
    const Endpoint agent{Site::kGatewayOutside, kAuthRequestPort};
    site_.outside.In([&] {
        const UniqueFd own = OpenUdp();
        ASSERT_TRUE(SendDatagram(own.Get(), agent, Encoded(EncodeAuthUdpRequest, {.user = "user1"})));
        ASSERT_THAT(Answers(own), testing::SizeIs(1)) << "the agent answers the outside host's own address";
        const UniqueFd forger = OpenUdp(named);
        for (const AuthRequestKind kind : {AuthRequestKind::Login, AuthRequestKind::Logout}) {
            ASSERT_TRUE(
                SendDatagram(forger.Get(), agent, Encoded(EncodeAuthUdpRequest, {.user = "user1", .kind = kind})));
        }
    });
    EXPECT_THAT(Answers(victim), testing::IsEmpty());
}

TEST_F(GatewayWithUsers, TheBuiltClientLogsInAndRunsOnlyOnce) {
    Install({SampleUser()});
    const Desktop desktop(site_.outside);
    Job client = site_.outside.Start(BinDir() / "Nodrix32", {});
    desktop.Focus(auth::kClientCaption).Press("Return");  // there are no settings yet
    desktop.Focus(" Authentication client ").Type("user1\t192.0.2.1").Screenshot("real-client");

    Job second = site_.outside.Start(BinDir() / "Nodrix32", {});
    desktop.Focus(auth::kClientCaption).Screenshot("real-client-twice").Press("Return");
    EXPECT_EQ(second.Finish(), 0);

    desktop.Focus(" Authentication client ").Press("Return");
    desktop.Focus("One-time password").Type("opensesame").Screenshot("real-password").Press("Return");
    EXPECT_TRUE(TcpEchoes(site_.outside, kServer));
}

}  // namespace
}  // namespace quorvane::test
