#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/address.h"
#include "platform/shared_library.h"
#include "protocol/rule_messages.h"

// What the agent and the plug-in of an authentication method say to each other. None of it leaves the process.
namespace quorvane {

enum class AuthStatus : uint32_t {
    Passed = 0,
    AlreadyLoggingIn = 1,
    FileReadError = 2,
    FileWriteError = 3,
    UnknownUser = 4,
    WrongPassword = 5,
    CommunicationError = 6,
    PasswordsDepleted = 7,
    PluginMissing = 8,
};

struct AuthRequest {
    Endpoint client;  // the port is that of the client's datagram
    std::string user;
    uint16_t method = 0;
    uint32_t session = 0;
    int socket = -1;

    // The plug-in's answer.
    AuthStatus status = AuthStatus::Passed;
    std::vector<AgentAuthRule> rules;  // the user's, once the password has passed
};

using AuthRoutine = int(AuthRequest*);

}  // namespace quorvane

// Whether the user is known; if so, notes where the client can be invited to log in again.
QUORVANE_EXPORT int AuthentFirstUdpAnswer(quorvane::AuthRequest* request);

// Challenges the client on the request's socket, checks its answer and tells it the result.
QUORVANE_EXPORT int AuthentAnswerRoutine(quorvane::AuthRequest* request);
