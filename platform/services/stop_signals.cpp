#include "platform/services/stop_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

namespace quorvane {
namespace {

std::atomic<const std::function<void()>*> current_stop = nullptr;

void ControlHandler(int /*signal*/) {
    const int interrupted_errno = errno;
    if (const auto* stop = current_stop.load()) (*stop)();
    errno = interrupted_errno;
}

}  // namespace

StopSignals::StopSignals(std::function<void()> stop) : stop_(std::move(stop)) {
    current_stop = &stop_;
    struct sigaction action {};
    action.sa_handler = ControlHandler;
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGQUIT, SIGTERM}) sigaction(signal, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

// The handler stays: a second signal must not spoil the end of an orderly stop.
StopSignals::~StopSignals() {
    current_stop = nullptr;
}

}  // namespace quorvane
