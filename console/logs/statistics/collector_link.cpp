#include "console/logs/statistics/collector_link.h"

#include "console/shell/pipe_trace.h"
#include "platform/socket.h"
#include "protocol/console_seal.h"
#include "protocol/frame_stream.h"
#include "protocol/record_codec.h"
#include "protocol/session_bodies.h"
#include "protocol/statistics_messages.h"

namespace quorvane::console {
namespace {

constexpr size_t kLargestReply = StatisticsQuery::kSize + HostConnection::kPerMessage * HostConnection::kSize;

}  // namespace

bool CollectorLink::LogIn(Endpoint agent) {
    socket_ = ConnectTcp(agent, timeout_, &stop_);
    // An agent without a free slot answers with the list of its sessions.
    Bytes reply;
    return socket_ && SendAgentFrame(Request::LogIn, EncodeLoginBody(Role::StatisticsReceiver)) &&
           ReceiveSealed(reply, 0);
}

void CollectorLink::LogOut() {
    if (SendAgentFrame(Request::LogOut)) ReceiveAgentFrame();
}

bool CollectorLink::SendAgentFrame(Request code, Bytes body) {
    const MessageHeader header{.request_id = next_request_id_++,
                               .record_id = static_cast<uint16_t>(code),
                               .data_len = static_cast<uint16_t>(body.size())};
    const auto frame = SealMessage({header, std::move(body)}, key_, static_cast<uint32_t>(SystemClock().Now()));
    if (!frame || SendAll(socket_.Get(), *frame, timeout_, &stop_) != IoResult::Done) return false;
    WritePipeTrace(SentTrace(header));
    return true;
}

std::optional<Message> CollectorLink::ReceiveAgentFrame() {
    Bytes frame;
    if (!ReceiveSealed(frame, kLargestReply)) return std::nullopt;
    OpenedMessage opened = UnsealMessage(frame, key_);
    return opened ? std::optional(std::move(opened.message)) : std::nullopt;
}

bool CollectorLink::ReceiveSealed(Bytes& frame, size_t largest_body) {
    if (ReceiveFrame(socket_.Get(), frame, largest_body, timeout_, &stop_) != IoResult::Done) return false;
    const std::optional<MessageHeader> header =
        Decoded(DecodeMessageHeader, ByteView(frame).first(MessageHeader::kSize));
    if (!header || header->emblem != GetEmblemBySlot(kManagerSlot)) return false;
    WritePipeTrace(ReceivedTrace(*header));
    return true;
}

}  // namespace quorvane::console
