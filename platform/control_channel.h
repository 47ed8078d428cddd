#pragma once

#include <filesystem>
#include <optional>

#include "platform/bytes.h"
#include "platform/unique_fd.h"
#include "platform/wakeup.h"

// The driver's control device: a Unix socket that carries one request and its reply at a time. Both ends run on one
// machine, so the heads are in its own byte order.
namespace quorvane {

std::filesystem::path ControlSocketPath();

// No request's input or output is longer.
constexpr size_t kMaxControlData = 136002;

// Followed by the input.
struct ControlRequestHead {
    uint32_t code;
    uint32_t input_length;
    uint32_t output_length;
};

enum class ControlStatus : uint32_t { Success = 0, Unsuccessful = 0xC0000001, NotSupported = 0xC00000BB };

// Followed by the output.
struct ControlReplyHead {
    ControlStatus status;
    uint32_t length;
};

// The queues that the driver fills for the agent.
enum class DriverQueue : uint32_t { FirewallEvents = 1, NatEvents = 2, VpnFrames = 3, ArpLog = 4 };

// A queue's number, sent as a request's code, is answered only once the queue holds something.
constexpr std::optional<DriverQueue> AwaitedQueue(uint32_t code) {
    const bool known = code >= uint32_t(DriverQueue::FirewallEvents) && code <= uint32_t(DriverQueue::ArpLog);
    return known ? std::optional(DriverQueue{code}) : std::nullopt;
}

// One connection to the control device, for one thread at a time.
class ControlClient {
public:
    static std::optional<ControlClient> Connect(const std::filesystem::path& path = ControlSocketPath());

    // None when the connection has broken. Input and output may be the same memory.
    std::optional<ControlReplyHead> Call(uint32_t code, ByteView input, MutableByteView output);

    // Done as soon as the queue holds something. A wait that ends early stays pending and the next one takes it up,
    // so a connection that waits serves one queue and makes no calls.
    IoResult Await(DriverQueue queue, Milliseconds limit, const Wakeup* stop = nullptr);

private:
    explicit ControlClient(UniqueFd socket) : socket_(std::move(socket)) {}
    bool SendRequest(uint32_t code, ByteView input, size_t output_length);
    std::optional<ControlReplyHead> ReceiveReply(MutableByteView output);

    UniqueFd socket_;
    Bytes request_;
    bool awaiting_ = false;
};

}  // namespace quorvane
