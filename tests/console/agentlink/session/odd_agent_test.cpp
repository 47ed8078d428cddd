// A session against an agent that does what the real one cannot be made to do: fall silent, answer out of turn, be
// old, or be hostile. The test plays that agent by hand.

#include <gmock/gmock.h>

#include "console/agentlink/agent_session.h"
#include "console/logs/database/console_databases.h"
#include "platform/socket.h"
#include "protocol/alert_record.h"
#include "protocol/complex_filter.h"
#include "protocol/console_seal.h"
#include "protocol/frame_stream.h"
#include "protocol/record_codec.h"
#include "tests/support/database/test_databases.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/lab/host.h"
#include "tests/support/manual_clock.h"
#include "tests/support/objects/store_test.h"
#include "tests/support/objects/stored_objects.h"
#include "tests/support/strategy/stored_strategies.h"

namespace quorvane::console {
namespace {

using namespace std::chrono_literals;
using Kind = CommandResult::Kind;
using test::WaitFor;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr Milliseconds kPatience = 30s;
constexpr int kPropertyMessages = 6;

struct ScriptedDialogs : LoginDialogs {
    bool IsAskingForPassword() const override { return someone_is_asking; }
    std::optional<std::string> GetOrAskPassword() override {
        if (const auto meanwhile = std::exchange(while_asking, {})) meanwhile();
        return "secret";
    }
    void ForgetPassword() override {}
    std::optional<std::string> AskForNewKey(const std::string&) override { return std::nullopt; }
    bool WarnOfDefaultKey(const std::string&) override { return false; }
    void Dismiss() override {}

    bool someone_is_asking = false;
    std::function<void()> while_asking;
};

class OddAgentTest : public test::StoreTest {
protected:
    OddAgentTest() {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        dialogs_ = dialogs.get();
        const CAgent agent = *LoadObject<CAgent>(store_, test::AddAgent(store_, "gw", kLoopbackAddress));
        key_ = agent.Settings().key;
        session_.emplace(agent, LinkServices{databases_.names, resolver_, clock_}, std::move(dialogs));
    }

    void AcceptCall() {
        ASSERT_TRUE(WaitFor([&] { return static_cast<bool>(socket_ = Accept(listener_.Get())); }));
    }

    MessageHeader Expect(Request code) {
        Bytes frame;
        if (!WaitFor([&] { return WaitReadable(socket_.Get(), 0ms) == IoResult::Done; }) ||
            ReceiveFrame(socket_.Get(), frame, kMaxLargeBodySize, kPatience) != IoResult::Done) {
            throw std::runtime_error("No request came");
        }
        const OpenedMessage opened = UnsealMessage(frame, key_);
        EXPECT_TRUE(opened);
        EXPECT_EQ(Request{opened.message.header.record_id}, code);
        return opened.message.header;
    }

    void Answer(MessageHeader request, Reply code, Bytes body = {}) {
        request.sync_code = static_cast<uint16_t>(code);
        request.version = version_;
        request.facilities = MaskOf(Facility::Firewall);
        SendAll(socket_.Get(), SealAgentFrame({request, std::move(body)}, key_, 0).value(), kPatience);
    }

    void LogIn() {
        AcceptCall();
        Answer(Expect(Request::LogIn), Reply::NeedMore);
        Answer(Expect(Request::TurnToCommander), Reply::Ok);
        ASSERT_TRUE(WaitFor([&] { return session_->Status(StatusPane::Role) == "Controlling"; }));
    }

    // Returns when the session has handled all that was sent before.
    void Settle() {
        bool arrived = false;
        const QObject receiver;
        QObject::connect(&*session_, &AgentSession::AlertReceived, &receiver, [&] { arrived = true; });
        Answer({.record_id = kAlertFrameCode}, Reply::Alert, Bytes(AlertRecord::kSize));
        ASSERT_TRUE(WaitFor([&] { return arrived; }));
    }

    CommandDone Note() {
        return [this](const CommandResult& result) { results_.push_back(result.kind); };
    }

    // Up to the properties, whose replies are the test's to give.
    MessageHeader InstallRules() {
        Answer(Expect(Request::LoadFwFilter), Reply::NeedMore);
        for (int n = 1; n < kPropertyMessages; ++n) Expect(Request::LoadFwProperties);
        return Expect(Request::LoadFwProperties);
    }

    test::Host host_;
    test::Host::Visit visit_{host_};
    UniqueFd listener_ = ListenTcp({kLoopbackAddress, kDefaultAgentTcpPort});
    UniqueFd socket_;
    std::string key_;
    uint16_t version_ = kAgentVersion;

    test::TestDatabases sources_;
    ConsoleDatabases databases_{[](const odbc::Error&) {}};
    NameResolver resolver_{[](uint32_t, const std::string&) {}, [](uint32_t) { return std::nullopt; }};
    test::ManualClock clock_;
    const ObjectId pc_ = test::AddHost(store_, "pc", Ipv4(10, 0, 0, 5));
    const ObjectId strategy_ =
        test::AddStrategy(store_, "OFFICE", {test::Rule(pc_, pc_, test::AddTcpService(store_, "web", 80))});
    ScriptedDialogs* dialogs_;
    std::vector<Kind> results_;
    std::optional<AgentSession> session_;
};

TEST_F(OddAgentTest, AnInstallationEndsOnceWithItsFirstFinalReply) {
    using enum Reply;
    const struct {
        std::vector<Reply> replies;
        Kind result;
    } cases[] = {
        {{NeedMore, NotLastPacket, NeedMore, Ok}, Kind::Done},
        {{NeedMore, PropertyIncorrect, NeedMore, Ok}, Kind::Refused},
        {{NeedMore, UnsupportedAlgorithms, Ok}, Kind::Refused},
        {{DriverAbsent, DriverAbsent}, Kind::Refused},
        {{LackOfResources}, Kind::Refused},
        {{DecryptionFailed}, Kind::Refused},
    };
    LogIn();
    for (const auto& [replies, result] : cases) {
        session_->InstallFirewallStrategy(strategy_, Note());
        const MessageHeader properties = InstallRules();
        for (const Reply reply : replies) Answer(properties, reply);
        Settle();
        EXPECT_THAT(std::exchange(results_, {}), ElementsAre(result)) << testing::PrintToString(replies);
    }

    session_->InstallFirewallStrategy(strategy_, Note());
    Answer(InstallRules(), UnsupportedAlgorithms, EncodeRefusedRules({.count = 1, .algorithms = 3}));
    // Rules that are merely acknowledged are not in force.
    session_->InstallFirewallStrategy(strategy_, Note());
    Answer(Expect(Request::LoadFwFilter), Ok);
    Settle();
    EXPECT_THAT(results_, ElementsAre(Kind::Refused, Kind::Refused));
    EXPECT_THAT(messages_.Take(), ElementsAre(HasSubstr("algorithm(s) RSA/RC2,RSA/RC4 specified")));
}

TEST_F(OddAgentTest, ASecondInstallationWaitsForTheFirstAndBothEndWithTheLink) {
    LogIn();
    for (int n = 0; n < 3; ++n) session_->InstallFirewallStrategy(strategy_, Note());
    Answer(InstallRules(), Reply::Ok);
    Expect(Request::LoadFwFilter);
    socket_.Reset();
    ASSERT_TRUE(WaitFor([&] { return results_.size() == 3; }));
    session_->InstallFirewallStrategy(strategy_, Note());
    EXPECT_THAT(results_, ElementsAre(Kind::Done, Kind::LinkLost, Kind::LinkLost, Kind::LinkLost));

    LogIn();
    session_->InstallFirewallStrategy(strategy_, Note());
    session_.reset();
    EXPECT_EQ(results_.size(), 5);
}

TEST_F(OddAgentTest, ASilentAgentIsGivenUpAfterTheReplyTimeOut) {
    LogIn();
    session_->InstallFirewallStrategy(strategy_, Note());
    clock_.Advance(60s);
    session_->Tick();
    EXPECT_TRUE(session_->IsConnected());
    clock_.Advance(1s);
    session_->Tick();
    EXPECT_THAT(results_, ElementsAre(Kind::TimedOut));
    EXPECT_EQ(session_->Status(StatusPane::Activity), "Connecting...");
    LogIn();
}

TEST_F(OddAgentTest, NothingIsSealedWhileTheKeyChanges) {
    LogIn();
    session_->SetControlKey("refused!", Note());
    session_->SetControlKey("abcd1234", Note());
    session_->Tick();
    session_->Run(Command{{Request::ClearLog}});

    Answer(Expect(Request::SetCryptionKey), Reply::SaveError);
    Answer(Expect(Request::SetCryptionKey), Reply::Ok);
    key_ = "abcd1234";
    Expect(Request::ClearLog);
    EXPECT_THAT(results_, ElementsAre(Kind::Refused, Kind::Done));
    EXPECT_EQ(LoadObject<CAgent>(store_, session_->AgentId())->Settings().key, key_);
    session_->Tick();
    Expect(Request::GetFwCounters);
}

TEST_F(OddAgentTest, PollsKeepTheirIntervalAndReadAFillingLog) {
    std::vector<std::pair<uint32_t, uint32_t>> samples;
    QObject::connect(&*session_, &AgentSession::TrafficSampled,
                     [&](const TrafficSample& sample) { samples.emplace_back(sample.passed, sample.stopped); });
    const auto poll = [&](const FwCountersReply& counters) {
        session_->Tick();
        clock_.Advance(29s);
        session_->Tick();
        Answer(Expect(Request::GetFwCounters), Reply::Ok, Encoded(EncodeFwCountersReply, counters));
        Answer(Expect(Request::GetConnections), Reply::LastConnections, EncodeConnectionsPart(1, {}));
        Settle();
        clock_.Advance(1s);
    };
    LogIn();
    poll({.rejected = 1, .passed = 0xFFFFFFFF, .log_capacity = 2000, .log_records = 7});
    poll({.rejected = 2, .passed = 9, .driver = {.inbound = {.dropped = 100}}});
    // The driver's counters were reset by another console.
    poll({.rejected = 2, .passed = 9, .log_capacity = 2000, .log_records = 8, .driver = {.inbound = {.dropped = 3}}});
    Expect(Request::GetLogs);
    EXPECT_THAT(samples, ElementsAre(std::pair(10, 101), std::pair(0, 3)));
}

TEST_F(OddAgentTest, NoiseAndShortOrUnaskedRepliesChangeNothing) {
    LogIn();
    session_->Tick();
    const MessageHeader counters = Expect(Request::GetFwCounters);
    const MessageHeader connections = Expect(Request::GetConnections);

    SendAll(socket_.Get(), Bytes(MessageHeader::kSize, 0xFF), kPatience);
    Answer(counters, Reply::Ok, Bytes(FwCountersReply::kSize - 1, 0xFF));
    Answer(connections, Reply::NotLastConnections, ByteWriter().U32(0xFFFFFFFF).U32(1).Zeros(58).Take());
    Answer(connections, Reply::LastConnections);
    for (const Request unasked : {Request::LogIn, Request::TurnToCommander, Request::LogOut, Request::GetPublicKeys}) {
        for (const Reply reply : {Reply::OnlyOneCommander, Reply::WrongCommanderPassword, Reply::PublicKeysError}) {
            Answer({.record_id = static_cast<uint16_t>(unasked)}, reply);
        }
    }
    for (int n = 0; n < 500; ++n) Answer(counters, Reply::Ok, Bytes(FwCountersReply::kSize, 0xFF));
    Settle();

    EXPECT_TRUE(session_->IsConnected());
    EXPECT_TRUE(session_->IsCommander());
    EXPECT_EQ(session_->Counters().FirewallStrategy(), "");
    EXPECT_THAT(session_->Connections().Hosts(), testing::IsEmpty());
    EXPECT_TRUE(messages_.Empty());
}

TEST_F(OddAgentTest, AnAnswerThatOutlastsItsConnectionIsDropped) {
    dialogs_->while_asking = [&] {
        socket_.Reset();
        LogIn();
    };
    AcceptCall();
    Answer(Expect(Request::LogIn), Reply::NeedMore);
    ASSERT_TRUE(WaitFor([&] { return session_->IsConnected(); }));
    session_->Run(Command{{Request::ClearLog}});
    Expect(Request::ClearLog);
}

TEST_F(OddAgentTest, ALogInStepsBackWhileAnotherAsksForThePassword) {
    dialogs_->someone_is_asking = true;
    AcceptCall();
    Answer(Expect(Request::LogIn), Reply::NeedMore);
    Answer(Expect(Request::LogOut), Reply::Ok);
    dialogs_->someone_is_asking = false;
    LogIn();
}

TEST_F(OddAgentTest, AnOldAgentIsGivenNoPassword) {
    version_ = kOldAgentVersion;
    AcceptCall();
    Answer(Expect(Request::LogIn), Reply::Ok);
    Settle();
    EXPECT_EQ(session_->Status(StatusPane::Role), "Controlling");

    session_->SendControllingPassword("another");
    CAgent agent = *LoadObject<CAgent>(store_, session_->AgentId());
    agent.Settings().status = AgentStatus::Observing;
    ASSERT_EQ(agent.SaveObjectData(), Result::Ok);
    session_->ReloadAgent();
    Expect(Request::LogOut);
}

}  // namespace
}  // namespace quorvane::console
