#include "agent/link/listener_check.h"

#include "common/trace.h"
#include "platform/socket.h"
#include "protocol/frame_stream.h"

namespace quorvane::agent {
namespace {

constexpr Milliseconds kCheckPeriod{600000};
constexpr Milliseconds kClockStep{1850};
constexpr Milliseconds kAnswerLimit{30000};

}  // namespace

void ListenerCheck::Start() {
    next_check_ = link_.agent.clock.Uptime() + kCheckPeriod;
    thread_ = std::jthread(&ListenerCheck::ListenerSelfTestThread, this);
}

void ListenerCheck::Stop() {
    if (thread_.joinable()) thread_.join();
}

void ListenerCheck::ListenerSelfTestThread() {
    while (link_.agent.state.Pause(kClockStep)) {
        if (TimeToNextCheck() > Milliseconds::zero()) continue;
        Check();
        next_check_ = link_.agent.clock.Uptime() + kCheckPeriod;
    }
}

void ListenerCheck::Check() {
    const Wakeup& stop = link_.agent.state.Stopping();
    const MainSettings settings = link_.agent.configuration.Get();
    const Message login{.header = {.record_id = static_cast<uint16_t>(Request::LogIn)},
                        .body = EncodeLoginBody(Role::SocketTest)};

    const UniqueFd socket = ConnectTcp({kLoopbackAddress, settings.tcp_port}, kAnswerLimit, &stop);
    const bool sent =
        socket && SendAll(socket.Get(), link_.Seal(login, settings.key), kAnswerLimit, &stop) == IoResult::Done;
    Bytes reply;  // a refusal shows as well as a welcome that the listener works
    const bool answered =
        sent && ReceiveFrame(socket.Get(), reply, kMaxBodySize, kAnswerLimit, &stop) == IoResult::Done;

    const bool active = link_.manager_activity.exchange(false);
    if ((answered && active) || stop.IsSet()) return;
    PrintInfo(sent ? "Socket to Quorvane Manager is inactive; Reinitialization!"
                   : "Socket to Quorvane Manager failed; Reinitialization!");
    listener_.RecreateManagerListener();
}

}  // namespace quorvane::agent
