#include "platform/control_channel.h"

#include <algorithm>

#include "platform/installation.h"
#include "platform/object_bytes.h"
#include "platform/socket.h"

namespace quorvane {
namespace {

// The driver answers at once; one that is silent for this long is taken for dead.
constexpr Milliseconds kPatience = std::chrono::seconds(30);

}  // namespace

std::filesystem::path ControlSocketPath() {
    return RunDir() / "MORVI$";
}

std::optional<ControlClient> ControlClient::Connect(const std::filesystem::path& path) {
    UniqueFd socket = ConnectLocal(path);
    if (!socket) return std::nullopt;
    return ControlClient(std::move(socket));
}

std::optional<ControlReplyHead> ControlClient::Call(uint32_t code, ByteView input, MutableByteView output) {
    if (input.size() > kMaxControlData) return ControlReplyHead{ControlStatus::Unsuccessful, 0};
    std::optional<ControlReplyHead> reply;
    if (socket_ && SendRequest(code, input, std::min(output.size(), kMaxControlData))) reply = ReceiveReply(output);
    // Half a message may be left in the stream, so nothing after it could be trusted.
    if (!reply) socket_.Reset();
    return reply;
}

IoResult ControlClient::Await(DriverQueue queue, Milliseconds limit, const Wakeup* stop) {
    if (!socket_ || (!awaiting_ && !SendRequest(static_cast<uint32_t>(queue), {}, 0))) return IoResult::Closed;
    awaiting_ = true;
    const IoResult result = WaitReadable(socket_.Get(), limit, stop);
    if (result != IoResult::Done) return result;
    awaiting_ = false;
    return ReceiveReply({}) ? IoResult::Done : IoResult::Closed;
}

bool ControlClient::SendRequest(uint32_t code, ByteView input, size_t output_length) {
    const ControlRequestHead head{code, static_cast<uint32_t>(input.size()), static_cast<uint32_t>(output_length)};
    const ByteView head_bytes = BytesOf(head);
    request_.assign(head_bytes.begin(), head_bytes.end());
    request_.insert(request_.end(), input.begin(), input.end());
    return SendAll(socket_.Get(), request_, kPatience) == IoResult::Done;
}

std::optional<ControlReplyHead> ControlClient::ReceiveReply(MutableByteView output) {
    const auto receive = [&](MutableByteView bytes) {
        return bytes.empty() || ReceiveExactly(socket_.Get(), bytes, kPatience) == IoResult::Done;
    };
    ControlReplyHead head{};
    if (!receive(WritableBytesOf(head)) || head.length > output.size() || !receive(output.first(head.length))) {
        return std::nullopt;
    }
    return head;
}

}  // namespace quorvane
