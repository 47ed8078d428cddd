// The client's side of a log-in, against an agent that the test plays on a host of its own.

#include "auth/client/login_session.h"

#include <QTest>
#include <gmock/gmock.h>

#include "platform/socket.h"
#include "protocol/record_codec.h"
#include "protocol/request_codes.h"
#include "tests/support/gui/fixture.h"
#include "tests/support/lab/host.h"

namespace quorvane::test {
namespace {

using Outcome = auth::LoginSession::Outcome;

constexpr std::string_view kKey = "client key text!";
constexpr uint32_t kAgent = kLoopbackAddress;
constexpr uint32_t kNobodyListens = Ipv4(127, 0, 0, 2);
constexpr uint32_t kImpostor = Ipv4(127, 0, 0, 3);
constexpr Milliseconds kPatience{5000};
constexpr Md5Digest kPassword{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Frames reach the client in two pieces, as they may from a real network.
void SendSplit(int socket, const Message& frame) {
    const Bytes bytes = SealAuthFrame(frame, kKey);
    const size_t half = bytes.size() / 2;
    ASSERT_EQ(SendAll(socket, ByteView(bytes).first(half), kPatience), IoResult::Done);
    QTest::qWait(50);
    ASSERT_EQ(SendAll(socket, ByteView(bytes).subspan(half), kPatience), IoResult::Done);
}

class FakeAgent {
public:
    // The request that has come, and where the client waits for the answer.
    std::pair<AuthUdpRequest, Endpoint> TakeRequest() {
        Bytes buffer(AuthUdpRequest::kSize);
        std::optional<Datagram> datagram;
        EXPECT_TRUE(WaitFor([&] { return (datagram = ReceiveDatagram(requests_.Get(), buffer)).has_value(); }));
        return {Decoded(DecodeAuthUdpRequest, buffer).value(), datagram->sender};
    }

    void Answer(Endpoint client, std::array<uint32_t, 6> addresses, uint32_t session = 7,
                const UniqueFd* from = nullptr) {
        const Bytes reply = Encoded(EncodeAuthUdpReply, {addresses, session});
        ASSERT_TRUE(SendDatagram((from != nullptr ? *from : answers_).Get(), client, reply));
    }

    // The connection that the client opens, once it has named the user.
    UniqueFd TakeLogin(uint32_t session = 7) {
        UniqueFd connection;
        EXPECT_TRUE(WaitFor([&] { return static_cast<bool>(connection = Accept(listener_.Get())); }));
        const Bytes opening = Receive(connection.Get(), kAuthFrameSize<AuthOpening>);
        EXPECT_EQ(OpenAuthBody(opening, kKey, AuthOpening::kSize), ToMessage(AuthOpening()).body);
        const std::optional<AuthLogin> login =
            OpenAuthFrame<AuthLogin>(Receive(connection.Get(), kAuthFrameSize<AuthLogin>), kKey);
        EXPECT_TRUE(login && login->user == "user1" && login->session == session);
        return connection;
    }

    static Bytes Receive(int socket, size_t size) {
        Bytes bytes(size);
        size_t received = 0;
        EXPECT_TRUE(WaitFor([&] {
            received += ReceiveSome(socket, MutableByteView(bytes).subspan(received), Milliseconds::zero()).size;
            return received == size;
        }));
        return bytes;
    }

private:
    UniqueFd requests_ = OpenUdp({kAgent, kAuthRequestPort});
    UniqueFd answers_ = OpenUdp({kAgent, kDefaultAgentUdpPort});
    UniqueFd listener_ = ListenTcp({kAgent, kDefaultAgentTcpPort});
};

class ClientLogin : public GuiTest {
protected:
    ClientLogin() {
        QObject::connect(&session_, &auth::LoginSession::Challenged,
                         [this](const AuthChallenge& challenge) { challenges_.push_back(challenge); });
        QObject::connect(&session_, &auth::LoginSession::Finished,
                         [this](Outcome outcome) { outcomes_.push_back(outcome); });
    }

    // Asks for a log-in, and gives where the agent is to answer.
    Endpoint LogIn() {
        session_.SendLoginRequest("127.0.0.1", "user1", AuthRequestKind::Login);
        const auto [request, client] = agent_.TakeRequest();
        EXPECT_EQ(request.kind, AuthRequestKind::Login);
        return client;
    }

    std::optional<Outcome> NextOutcome() {
        if (!WaitFor([&] { return !outcomes_.empty(); })) return std::nullopt;
        const Outcome outcome = outcomes_.front();
        outcomes_.erase(outcomes_.begin());
        return outcome;
    }

    Host host_;
    Host::Visit visit_{host_};
    FakeAgent agent_;
    auth::LoginSession session_{std::string(kKey), Milliseconds(1000)};
    std::vector<AuthChallenge> challenges_;
    std::vector<Outcome> outcomes_;
};

TEST_F(ClientLogin, GoesOnThroughSplitFramesAndAnInvitationToLogInAgain) {
    const Endpoint client = LogIn();
    const UniqueFd impostor = OpenUdp({kImpostor});
    agent_.Answer(client, {kAgent}, 7, &impostor);
    EXPECT_EQ(NextOutcome(), Outcome::NoResponse) << "only the agent that was asked is heard";

    // The client still listens, and a closed address is passed over.
    agent_.Answer(client, {kNobodyListens, kAgent});
    UniqueFd connection = agent_.TakeLogin();
    SendSplit(connection.Get(), ToMessage(AuthChallenge{"ab12", 98}));
    ASSERT_TRUE(WaitFor([&] { return challenges_.size() == 1; }));
    EXPECT_EQ(challenges_[0].text, "ab12");
    EXPECT_EQ(challenges_[0].sequence, 98U);

    session_.SendOtpAnswer(kPassword);
    const Bytes answer = FakeAgent::Receive(connection.Get(), kAuthFrameSize<AuthAnswer>);
    EXPECT_EQ(OpenAuthFrame<AuthAnswer>(answer, kKey).value().password, kPassword);
    SendSplit(connection.Get(), ToMessage(AuthResult{4}));
    EXPECT_EQ(NextOutcome(), Outcome::Granted);

    // Shortly before access ends, the agent answers of its own accord on the same port.
    agent_.Answer(client, {kAgent}, 8);
    connection = agent_.TakeLogin(8);
    SendSplit(connection.Get(), ToMessage(AuthChallenge{"ab12", 97}));
    EXPECT_TRUE(WaitFor([&] { return challenges_.size() == 2; }));
}

// However the agent ends a log-in, the client does not wait for ever.
TEST_F(ClientLogin, EveryWayOfTheAgentsEndsTheAttempt) {
    const std::function<void(int)> endings[] = {
        [](int) {},  // the plug-in found no user, or no password left
        [](int connection) {
            SendSplit(connection, ToMessage(AuthChallenge{"ab12", 98}));
        },
        [this](int connection) {
            SendSplit(connection, ToMessage(AuthChallenge{"ab12", 98}));
            ASSERT_TRUE(WaitFor([&] { return !challenges_.empty(); }));
            session_.SendOtpAnswer(kPassword);
            FakeAgent::Receive(connection, kAuthFrameSize<AuthAnswer>);
        },
    };
    for (const auto& ending : endings) {
        challenges_.clear();
        agent_.Answer(LogIn(), {kAgent});
        UniqueFd connection = agent_.TakeLogin();
        ending(connection.Get());
        connection.Reset();
        EXPECT_EQ(NextOutcome(), Outcome::Abandoned);
    }

    agent_.Answer(LogIn(), {kNobodyListens});
    EXPECT_EQ(NextOutcome(), Outcome::Abandoned);

    challenges_.clear();
    agent_.Answer(LogIn(), {kAgent});
    const UniqueFd connection = agent_.TakeLogin();
    SendSplit(connection.Get(), ToMessage(AuthChallenge{"ab12", 98}));
    ASSERT_TRUE(WaitFor([&] { return !challenges_.empty(); }));
    session_.SendOtpAnswer(kPassword);
    SendSplit(connection.Get(), ToMessage(AuthResult{0}));
    EXPECT_EQ(NextOutcome(), Outcome::Denied);
}

}  // namespace
}  // namespace quorvane::test
