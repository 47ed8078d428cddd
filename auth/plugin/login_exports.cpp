// The MD5 one-time password, authentication method 1. The agent loads this library for each request, so it keeps no
// state of its own.

#include <algorithm>

#include "auth/password/password.h"
#include "auth/plugin/user_records.h"
#include "platform/keys.h"
#include "protocol/auth_messages.h"
#include "protocol/user_file.h"

namespace quorvane::auth {
namespace {

std::optional<AuthAnswer> ChallengeExchange(int socket, const AgentAuthRule& record, std::string_view key) {
    const AuthChallenge challenge{.text = record.challenge, .sequence = record.password_count - 1};
    return SendAuthFrame(socket, ToMessage(challenge), key) ? ReceiveAuthFrame<AuthAnswer>(socket, key) : std::nullopt;
}

// Takes as long wherever the two differ.
bool LeadsToStoredPassword(const Md5Digest& answer, const AgentAuthRule& record) {
    const Md5Digest next = NextPassword(GenerateMD5Password, answer);
    uint8_t difference = 0;
    for (size_t i = 0; i < next.size(); ++i) difference |= next[i] ^ record.password_data[i];
    return difference == 0;
}

bool SendAuthResult(int socket, uint32_t access_minutes, std::string_view key) {
    return SendAuthFrame(socket, ToMessage(AuthResult{access_minutes}), key);
}

AuthStatus LogIn(AuthRequest& request) {
    std::string problem;
    const std::optional<SharedKeys> keys = LoadSharedKeys(problem);
    if (!keys) return AuthStatus::FileReadError;

    AgentAuthRule record;
    if (const AuthStatus status = ReadUserRecord(request, record); status != AuthStatus::Passed) return status;
    const std::optional<AuthAnswer> answer = ChallengeExchange(request.socket, record, keys->client_key_text);
    if (!answer) return AuthStatus::CommunicationError;

    const AuthStatus status = LeadsToStoredPassword(answer->password, record)
                                  ? UpdateUserRecord(request, record, answer->password)
                                  : AuthStatus::WrongPassword;
    if (status != AuthStatus::Passed) {
        SendAuthResult(request.socket, 0, keys->client_key_text);
        return status;
    }
    const bool told = SendAuthResult(request.socket, std::max(AccessMinutes(record), 1U), keys->client_key_text);
    return told ? AuthStatus::Passed : AuthStatus::CommunicationError;
}

}  // namespace
}  // namespace quorvane::auth

int AuthentFirstUdpAnswer(quorvane::AuthRequest* request) {
    const bool is_invitation = request->method == static_cast<uint16_t>(quorvane::AuthRequestKind::Invitation);
    if (!is_invitation) request->status = quorvane::auth::FindUserRecord(*request);
    return 0;
}

int AuthentAnswerRoutine(quorvane::AuthRequest* request) {
    request->status = quorvane::auth::LogIn(*request);
    return 0;
}
