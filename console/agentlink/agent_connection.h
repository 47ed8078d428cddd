#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <QObject>

#include "platform/address.h"
#include "platform/bytes.h"
#include "platform/wakeup.h"

namespace quorvane::console {

struct LinkEvent {
    // After any of the last three the thread has ended. The numbers of the failures appear in the trace.
    enum class Kind { Connected = -1, Frame = 0, SendFailed = 1, ReceiveFailed = 2, Unreachable };

    Kind kind;
    Bytes frame = {};
};

// One TCP connection to an agent, with the thread that owns it and its queue of sealed frames to send. Destroying it
// ends the thread at once and drops the events that are still on their way, so none can reach a later connection.
class AgentConnection : public QObject {
public:
    static constexpr Milliseconds kRetryPause{500};

    struct Options {
        Endpoint agent;
        Milliseconds timeout;  // for a frame that has begun
        Milliseconds delay;    // before the first attempt
    };
    // Called from the event loop of the thread that made the connection. It may destroy the connection.
    using Handler = std::function<void(const LinkEvent& event)>;

    AgentConnection(Options options, Handler handler);
    ~AgentConnection() override;

    void Send(Bytes frame);

private:
    void AgentConnectionThread();
    UniqueFd ConnectToAgent();
    LinkEvent::Kind Exchange(int socket);
    std::optional<Bytes> NextToSend();
    bool SendFrame(int socket, ByteView frame);
    bool ReceiveOneFrame(int socket);
    void Post(LinkEvent event);

    const Options options_;
    const Handler handler_;
    Wakeup stop_;
    Wakeup work_;  // something to send, room to deliver, or the stop
    std::mutex queue_mutex_;
    std::deque<Bytes> queue_;
    std::atomic<int> undelivered_ = 0;
    std::thread thread_;
};

}  // namespace quorvane::console
