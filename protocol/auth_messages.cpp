#include "protocol/auth_messages.h"

#include "common/tasks.h"
#include "platform/socket.h"
#include "protocol/record_codec.h"
#include "protocol/request_codes.h"
#include "protocol/roles.h"

namespace quorvane {
namespace {

// The plain replies are laid out like frames: 48 bytes of header and a body that begins with its own size.
constexpr uint16_t kUdpReplyRecord = 2;
constexpr uint32_t kUdpReplyMark = 50;
constexpr size_t kUdpReplyDataOffset = 54;
constexpr uint16_t kLogoutBodySize = 12;
constexpr uint16_t kLoggedOut = 7;

constexpr uint16_t kChallengeRecord = 4;
constexpr uint16_t kResultRecord = 6;

// No chain is this long, and walking one that an impostor named could keep the client busy for an hour.
constexpr uint32_t kLargestSequence = 65534;

Message Frame(uint16_t record_id, ByteWriter& body) {
    return {{.sync_code = 0, .record_id = record_id}, body.Take()};
}

void BeginUdpReply(ByteWriter& out, MessageHeader header, uint16_t body_size) {
    header.sync_code = 0;
    header.record_id = kUdpReplyRecord;
    header.version = 0;
    EncodeMessageHeader(out, header);
    out.U16(body_size).Zeros(kUdpReplyDataOffset - MessageHeader::kSize - sizeof body_size);
}

}  // namespace

void EncodeAuthUdpRequest(ByteWriter& out, const AuthUdpRequest& request) {
    out.U16(AuthUdpRequest::kSize).U32(GetEmblemBySlot(kClientSlot)).Text(request.user, kUserNameSize);
    out.U32(request.counter).U16(static_cast<uint16_t>(request.kind));
}

std::optional<AuthUdpRequest> DecodeAuthUdpRequest(ByteReader& in) {
    in.Skip(sizeof(uint16_t));
    if (in.U32() != GetEmblemBySlot(kClientSlot)) in.Fail();
    AuthUdpRequest request{.user = in.Text(kUserNameSize), .counter = in.U32(), .kind = AuthRequestKind{in.U16()}};
    return IfWhole(in, std::move(request));
}

void EncodeAuthUdpReply(ByteWriter& out, const AuthUdpReply& reply) {
    BeginUdpReply(out, {.emblem = kUdpReplyMark}, AuthUdpReply::kSize - MessageHeader::kSize);
    for (const uint32_t address : reply.addresses) out.BigU32(address);
    out.U32(reply.session);
}

std::optional<AuthUdpReply> DecodeAuthUdpReply(ByteReader& in) {
    AuthUdpReply reply;
    in.Skip(kUdpReplyDataOffset);
    for (uint32_t& address : reply.addresses) address = in.BigU32();
    reply.session = in.U32();
    return IfWhole(in, reply);
}

Bytes LogoutConfirmation(uint32_t client_address) {
    ByteWriter out;
    BeginUdpReply(out, {.data_len = kLogoutBodySize}, kLogoutBodySize);
    return out.U16(kLoggedOut).BigU32(client_address).Take();
}

bool IsLogoutConfirmation(ByteView datagram) {
    ByteReader in(datagram);
    in.Skip(kUdpReplyDataOffset);
    return in.U16() == kLoggedOut;
}

Message ToMessage(const AuthOpening&) {
    return Frame(0, ByteWriter().U32(static_cast<uint32_t>(Role::AuthenticationClient)));
}

Message ToMessage(const AuthLogin& login) {
    return Frame(0, ByteWriter().U16(0).Text(login.user, kUserNameSize).U16(login.method).U32(login.session));
}

void ReadBody(ByteReader& in, AuthLogin& login) {
    in.Skip(sizeof(uint16_t));
    login = {.user = in.Text(kUserNameSize).substr(0, kUserNameSize - 1), .method = in.U16(), .session = in.U32()};
}

Message ToMessage(const AuthChallenge& challenge) {
    ByteWriter body;
    body.U16(AuthChallenge::kSize).Text(challenge.text, kUserNameSize).U16(kOneTimePasswordMethod);
    return Frame(kChallengeRecord, body.U32(challenge.sequence));
}

void ReadBody(ByteReader& in, AuthChallenge& challenge) {
    in.Skip(sizeof(uint16_t));
    challenge.text = in.Text(kUserNameSize).substr(0, kUserNameSize - 1);
    in.Skip(sizeof kOneTimePasswordMethod);
    challenge.sequence = in.U32();
    if (challenge.sequence > kLargestSequence) in.Fail();
}

Message ToMessage(const AuthAnswer& answer) {
    return Frame(0, ByteWriter().U16(AuthAnswer::kSize).Append(answer.password).PadTo(AuthAnswer::kSize));
}

void ReadBody(ByteReader& in, AuthAnswer& answer) {
    in.Skip(sizeof(uint16_t));
    answer.password = in.Array<sizeof answer.password>();
}

Message ToMessage(const AuthResult& result) {
    return Frame(kResultRecord, ByteWriter().U16(AuthResult::kSize).U32(result.access_minutes));
}

void ReadBody(ByteReader& in, AuthResult& result) {
    in.Skip(sizeof(uint16_t));
    result.access_minutes = in.U32();
}

Bytes SealAuthFrame(const Message& message, std::string_view key) {
    return SealMessageBySlot(message, key, kClientSlot, our_time()).value_or(Bytes());
}

std::optional<Bytes> OpenAuthBody(ByteView frame, std::string_view key, size_t size) {
    OpenedMessage opened = UnsealClientFrame(frame, key);
    const bool needed_no_key = opened.message.header.sync_code == static_cast<uint16_t>(Reply::DecryptionFailed);
    if (!opened || needed_no_key || opened.message.body.size() != size) return std::nullopt;
    return std::move(opened.message.body);
}

bool SendAuthFrame(int socket, const Message& message, std::string_view key) {
    return SendAll(socket, SealAuthFrame(message, key), kAuthFrameWait) == IoResult::Done;
}

std::optional<Bytes> ReceiveAuthBytes(int socket, size_t size) {
    Bytes bytes(size);
    if (ReceiveExactly(socket, bytes, kAuthFrameWait) != IoResult::Done) return std::nullopt;
    return bytes;
}

}  // namespace quorvane
