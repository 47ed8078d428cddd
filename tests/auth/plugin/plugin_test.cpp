#include <sys/socket.h>

#include <future>

#include <gmock/gmock.h>

#include "common/install_directory.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "platform/socket.h"
#include "protocol/auth_plugin.h"
#include "protocol/record_codec.h"
#include "protocol/request_codes.h"
#include "protocol/user_file.h"
#include "tests/auth/sample_user.h"
#include "tests/support/scratch.h"

namespace quorvane::test {
namespace {

constexpr std::string_view kKey = "9051739690517396";

// The client's end of one call of the plug-in.
class Session {
public:
    explicit Session(AuthRoutine& routine, const std::string& user = "user1") {
        int ends[2] = {-1, -1};
        socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
        socket_.Reset(ends[0]);
        outcome_ = std::async(std::launch::async, [&routine, user, agents_end = ends[1]] {
            const UniqueFd owned(agents_end);
            AuthRequest request{.user = user, .method = kOneTimePasswordMethod, .socket = agents_end};
            routine(&request);
            return request;
        });
        challenge = ReceiveAuthFrame<AuthChallenge>(socket_.Get(), kKey);
    }

    // The minutes granted; none when the plug-in hangs up instead.
    std::optional<uint32_t> Answer(const Message& answer) {
        SendAuthFrame(socket_.Get(), answer, kKey);
        const auto result = ReceiveAuthFrame<AuthResult>(socket_.Get(), kKey);
        return result ? std::optional(result->access_minutes) : std::nullopt;
    }
    std::optional<uint32_t> Answer(unsigned position) {
        return Answer(ToMessage(AuthAnswer{SamplePassword(position)}));
    }
    AuthRequest Outcome() { return outcome_.get(); }

    std::optional<AuthChallenge> challenge;

private:
    std::future<AuthRequest> outcome_;
    UniqueFd socket_;
};

class Plugin : public testing::Test {
protected:
    void Install(const std::vector<AgentAuthRule>& records) {
        ASSERT_TRUE(ProductKey().Set(kInstallPathValue, ProgramDir().string()));
        ASSERT_TRUE(ReplaceFile(ProgramDir() / kUserFileName, Encoded(EncodeUserFile, {.records = records})));
    }

    SharedLibrary library_ = SharedLibrary::Load(BinDir() / "Velkmd5.so").value();
    AuthRoutine& log_in_ = *library_.Find<AuthRoutine>("AuthentAnswerRoutine");
};

TEST_F(Plugin, OnePasswordOpensAllOfAUsersRulesOnce) {
    AgentAuthRule other_method = SampleUser(25);
    other_method.method = 2;
    Install({SampleUser(80), other_method, SampleUser(443)});

    Session first(log_in_);
    Session rival(log_in_);
    EXPECT_EQ(first.challenge.value().text, "ab12");
    EXPECT_EQ(rival.challenge.value().sequence, 99U);
    EXPECT_EQ(first.Answer(99), 4U);
    EXPECT_THAT(first.Outcome().rules, testing::ElementsAre(SampleUser(80, 99), SampleUser(443, 99)));
    EXPECT_EQ(rival.Answer(99), 0U) << "it was challenged before the password was spent";
    EXPECT_EQ(rival.Outcome().status, AuthStatus::WrongPassword);

    Session replay(log_in_);
    EXPECT_EQ(replay.challenge.value().sequence, 98U);
    EXPECT_EQ(replay.Answer(99), 0U);
    EXPECT_EQ(Session(log_in_).Answer(98), 4U);
}

TEST_F(Plugin, GivesNoChallengeWhenNobodyCouldAnswerIt) {
    const auto status_of = [&](const std::string& user) {
        Session session(log_in_, user);
        EXPECT_FALSE(session.challenge);
        return session.Outcome().status;
    };
    Install({SampleUser(80, 2)});
    EXPECT_EQ(status_of("USER1"), AuthStatus::UnknownUser);
    EXPECT_EQ(Session(log_in_).Answer(1), 4U);
    EXPECT_EQ(status_of("user1"), AuthStatus::PasswordsDepleted);

    std::filesystem::resize_file(ProgramDir() / kUserFileName, 100);
    EXPECT_EQ(status_of("user1"), AuthStatus::FileReadError);
}

TEST_F(Plugin, RefusesAnAnswerOfAnotherSizeOrMadeWithoutTheKey) {
    Install({SampleUser()});
    Message too_long = ToMessage(AuthAnswer{SamplePassword(99)});
    Message in_the_clear = too_long;
    too_long.body.resize(3000);
    in_the_clear.header.sync_code = static_cast<uint16_t>(Reply::DecryptionFailed);
    for (const Message& answer : {too_long, in_the_clear}) {
        Session session(log_in_);
        EXPECT_EQ(session.Answer(answer), std::nullopt);
        EXPECT_EQ(session.Outcome().status, AuthStatus::CommunicationError);
    }
}

}  // namespace
}  // namespace quorvane::test
