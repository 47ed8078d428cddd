#include "tests/support/manager/manager.h"

#include <stdexcept>

#include <fmt/format.h>

#include "common/tasks.h"
#include "platform/keys.h"
#include "platform/socket.h"
#include "protocol/frame_stream.h"
#include "protocol/record_codec.h"

namespace quorvane::test {
namespace {

constexpr Milliseconds kPatience{30000};

void Require(bool holds, std::string_view failure) {
    if (!holds) throw std::runtime_error("Test manager: " + std::string(failure));
}

void RequireReply(const Response& response, Reply expected) {
    Require(response.code == expected,
            fmt::format("\"{}\" was answered \"{}\"", RequestName(Request{response.header.record_id}),
                        ReplyText(response.code)));
}

}  // namespace

std::string DefaultKey() {
    std::string problem;
    const auto keys = LoadSharedKeys(problem);
    Require(keys.has_value(), problem);
    return keys->default_control_key;
}

Manager::Manager(const Host& from, Endpoint agent, std::string key)
    : socket_(from.In([&] { return ConnectTcp(agent, kPatience); })), key_(std::move(key)) {
    Require(bool(socket_), "no connection to " + hostadtoa(agent.address));
}

Response Manager::LogIn(Role role) {
    return Ask(Request::LogIn, EncodeLoginBody(role));
}

void Manager::LogInAsCommander(std::string_view password) {
    RequireReply(LogIn(Role::Commander), Reply::NeedMore);
    RequireReply(Ask(Request::TurnToCommander, EncodePasswordBody(password)), Reply::Ok);
}

void Manager::LogOut() {
    RequireReply(Ask(Request::LogOut), Reply::Ok);
}

Response Manager::Ask(Request code, ByteView body) {
    return Exchange(NewRequest(code, body));
}

std::vector<Reply> Manager::AskInParts(Request code, const std::vector<Bytes>& bodies) {
    Message request = NewRequest(code);
    std::vector<Reply> codes;
    for (const Bytes& body : bodies) {
        request.body = body;
        codes.push_back(Exchange(request).code);
    }
    return codes;
}

std::vector<Response> Manager::Collect(Request code, ByteView body, Reply more) {
    std::vector<Response> replies = {Ask(code, body)};
    while (replies.back().code == more) replies.push_back(NextReply());
    return replies;
}

std::vector<LogRecord> Manager::FetchLog(uint32_t count) {
    const std::vector<Response> replies = Collect(Request::GetLogs, EncodeCountBody(count), Reply::NotLastLog);
    RequireReply(replies.back(), Reply::LastLog);
    std::vector<LogRecord> records;
    for (const Response& reply : replies) {
        const LogPart part = Decoded(DecodeLogPart, reply.body).value();
        records.insert(records.end(), part.records.begin(), part.records.end());
    }
    return records;
}

std::string Manager::Diagnose(std::string_view command) {
    const Response reply = Ask(Request::DiagnosticCommand, EncodeDiagnosticText(command));
    RequireReply(reply, Reply::Ok);
    return DecodeDiagnosticText(reply.body).value();
}

AlertRecord Manager::NextAlert() {
    return Decoded(DecodeAlertRecord, NextAlertFrame().body).value();
}

Message Manager::NextAlertFrame() {
    if (alerts_.empty()) Require(!ReceiveOne(), "a reply came where an alert was due");
    Message alert = std::move(alerts_.front());
    alerts_.pop_front();
    return alert;
}

Message Manager::NewRequest(Request code, ByteView body) {
    const bool large =
        code == Request::LoadComplexFilter || code == Request::GetPublicKeys || code == Request::LoadCryptProperties;
    return {.header = {.request_id = next_id_++,
                       .sync_code = large ? kLargeBodyMark : kRequestMark,
                       .record_id = fmt::underlying(code),
                       .version = kConsoleVersion},
            .body = ToBytes(body)};
}

Bytes Manager::Seal(const Message& message) const {
    return SealMessageBySlot(message, key_, kManagerSlot, our_time()).value();
}

void Manager::SendBytes(ByteView bytes) {
    Require(SendAll(socket_.Get(), bytes, kPatience) == IoResult::Done, "sending failed");
}

Response Manager::Exchange(const Message& request) {
    SendBytes(Seal(request));
    Response reply = NextReply();
    Require(reply.header.request_id == request.header.request_id && reply.header.record_id == request.header.record_id,
            "the reply is to another request");
    return reply;
}

Response Manager::NextReply() {
    while (true) {
        if (auto reply = ReceiveOne()) return std::move(*reply);
    }
}

std::optional<Response> Manager::ReceiveOne() {
    Bytes frame;
    const IoResult result = ReceiveFrame(socket_.Get(), frame, kMaxLargeBodySize, kPatience);
    Require(result == IoResult::Done, result == IoResult::TimedOut ? "nothing came" : "the agent hung up");
    const OpenedMessage opened = UnsealMessageBySlot(frame, key_, kManagerSlot);
    Require(bool(opened), "a frame does not open");
    const Message& message = opened.message;
    if (!message.header.IsAlert())
        return Response{Reply{message.header.sync_code}, message.body, message.header, frame};
    Require(Decoded(DecodeAlertRecord, message.body).has_value(), "an alert frame holds no alert");
    alerts_.push_back(message);
    return std::nullopt;
}

bool Manager::WaitForHangUp() {
    Bytes frame;
    IoResult result = IoResult::Done;
    while (result == IoResult::Done) result = ReceiveFrame(socket_.Get(), frame, kMaxLargeBodySize, kPatience);
    return result != IoResult::TimedOut;
}

std::vector<LogId> IdsOf(const std::vector<LogRecord>& records) {
    std::vector<LogId> ids;
    for (const LogRecord& record : records) ids.push_back(record.id);
    return ids;
}

}  // namespace quorvane::test
