#include "platform/services/service_channel.h"

#include <array>
#include <cerrno>
#include <sstream>

#include <fmt/format.h>

#include "platform/installation.h"
#include "platform/socket.h"

namespace quorvane {
namespace {

constexpr Milliseconds kSendLimit{2000};
constexpr Milliseconds kAnswerLimit{60000};  // a start waits for the driver, a shut-down for the agent
constexpr size_t kLongestMessage = 128;

}  // namespace

std::filesystem::path ServiceManagerSocket() {
    return RunDir() / "services";
}

UniqueFd ConnectServiceManager() {
    return ConnectLocal(ServiceManagerSocket(), LocalKind::Messages);
}

bool SendServiceMessage(int socket, const ServiceMessage& message) {
    const ServiceStatus& status = message.status;
    const std::string text = fmt::format("{} {} {} {} {} {} {:d}", fmt::underlying(message.command), message.error,
                                         fmt::underlying(status.state), status.exit_code, status.checkpoint,
                                         status.wait_hint, message.driver_running);
    return SendAll(socket, AsBytes(text), kSendLimit) == IoResult::Done;
}

std::optional<ServiceMessage> ReceiveServiceMessage(int socket, Milliseconds limit) {
    std::array<uint8_t, kLongestMessage> buffer;
    const Received received = ReceiveSome(socket, buffer, limit);
    std::istringstream text{std::string(AsText(ByteView(buffer).first(received.size)))};
    ServiceMessage message;
    uint32_t command = 0;
    uint32_t state = 0;
    text >> command >> message.error >> state >> message.status.exit_code >> message.status.checkpoint >>
        message.status.wait_hint >> message.driver_running;
    if (!text || state > fmt::underlying(ServiceState::StopPending)) {
        errno = received.result == IoResult::TimedOut ? ETIMEDOUT : ECONNRESET;
        return std::nullopt;
    }
    message.command = ServiceCommand{command};
    message.status.state = ServiceState{state};
    return message;
}

std::optional<ServiceMessage> AskServiceManager(int socket, ServiceCommand command) {
    if (!SendServiceMessage(socket, {.command = command})) return std::nullopt;
    const auto answer = ReceiveServiceMessage(socket, kAnswerLimit);
    if (!answer || answer->error == 0) return answer;
    errno = answer->error;
    return std::nullopt;
}

}  // namespace quorvane
