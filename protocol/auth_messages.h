#pragma once

#include <array>
#include <optional>
#include <string>

#include "common/md5.h"
#include "platform/wakeup.h"
#include "protocol/envelope.h"

// A user's log-in. The client asks by a plain datagram where to connect; over that connection, sealed with the
// client key, it names the user, is challenged, answers and learns the result.
namespace quorvane {

// Nothing listens here: the agent finds these datagrams among the firewall's events.
constexpr uint16_t kAuthRequestPort = 1599;

constexpr uint16_t kOneTimePasswordMethod = 1;
constexpr size_t kUserNameSize = 32;

// A log-in's kind is also the number of its method.
enum class AuthRequestKind : uint16_t { Invitation = 0, Login = kOneTimePasswordMethod, Logout = 999 };

struct AuthUdpRequest {
    static constexpr size_t kSize = 44;

    std::string user;
    uint32_t counter = 1;
    AuthRequestKind kind = AuthRequestKind::Login;
};

void EncodeAuthUdpRequest(ByteWriter& out, const AuthUdpRequest& request);
std::optional<AuthUdpRequest> DecodeAuthUdpRequest(ByteReader& in);

struct AuthUdpReply {
    static constexpr size_t kSize = 82;

    std::array<uint32_t, 6> addresses{};  // of the agent; 0 where unused
    uint32_t session = 0;
};

void EncodeAuthUdpReply(ByteWriter& out, const AuthUdpReply& reply);
std::optional<AuthUdpReply> DecodeAuthUdpReply(ByteReader& in);

Bytes LogoutConfirmation(uint32_t client_address);
bool IsLogoutConfirmation(ByteView datagram);

// The sealed frames. Each kind has one size, and a frame of another size is refused.

struct AuthOpening {
    static constexpr size_t kSize = 4;
};

struct AuthLogin {
    static constexpr size_t kSize = 40;

    std::string user;
    uint16_t method = kOneTimePasswordMethod;
    uint32_t session = 0;
};

struct AuthChallenge {
    static constexpr size_t kSize = 40;

    std::string text;
    uint32_t sequence = 0;
};

struct AuthAnswer {
    static constexpr size_t kSize = 34;

    Md5Digest password{};
};

struct AuthResult {
    static constexpr size_t kSize = 6;

    uint32_t access_minutes = 0;  // 0 is a refusal
};

Message ToMessage(const AuthOpening& opening);
Message ToMessage(const AuthLogin& login);
Message ToMessage(const AuthChallenge& challenge);
Message ToMessage(const AuthAnswer& answer);
Message ToMessage(const AuthResult& result);

void ReadBody(ByteReader& in, AuthLogin& login);
void ReadBody(ByteReader& in, AuthChallenge& challenge);
void ReadBody(ByteReader& in, AuthAnswer& answer);
void ReadBody(ByteReader& in, AuthResult& result);

template <typename Body>
constexpr size_t kAuthFrameSize = MessageHeader::kSize + Body::kSize;

Bytes SealAuthFrame(const Message& message, std::string_view key);
bool SendAuthFrame(int socket, const Message& message, std::string_view key);

// None unless the frame was enciphered under the key and its body has that size.
std::optional<Bytes> OpenAuthBody(ByteView frame, std::string_view key, size_t size);

template <typename Body>
std::optional<Body> OpenAuthFrame(ByteView frame, std::string_view key) {
    const std::optional<Bytes> bytes = OpenAuthBody(frame, key, Body::kSize);
    if (!bytes) return std::nullopt;
    ByteReader in(*bytes);
    Body body;
    ReadBody(in, body);
    return in.Ok() ? std::optional(body) : std::nullopt;
}

// A person has to type in this time.
constexpr Milliseconds kAuthFrameWait{180'000};

std::optional<Bytes> ReceiveAuthBytes(int socket, size_t size);

template <typename Body>
std::optional<Body> ReceiveAuthFrame(int socket, std::string_view key) {
    const std::optional<Bytes> frame = ReceiveAuthBytes(socket, kAuthFrameSize<Body>);
    return frame ? OpenAuthFrame<Body>(*frame, key) : std::nullopt;
}

}  // namespace quorvane
