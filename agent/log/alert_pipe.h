#pragma once

#include <atomic>
#include <optional>
#include <string_view>
#include <thread>

#include "common/handles.h"
#include "platform/clock.h"
#include "protocol/alert_record.h"

namespace quorvane::agent {

constexpr std::string_view kAlertPipeName = R"(\\.\pipe\AgentToClientAlertPipe)";

// Feeds alerts to a site's own distribution client, which it starts if the site has installed one. When writing has
// failed for the whole restart delay, pipe and client are made anew.
class AlertPipe {
public:
    // The console's "-z" commands.
    std::atomic<bool> tracing = false;
    std::atomic<bool> client_console = false;  // only shown: a client always shares the agent's output
    std::atomic<uint32_t> restart_delay_seconds = 60;

    explicit AlertPipe(const Clock& clock) : clock_(clock) {}
    ~AlertPipe() { CloseAlertPipe(); }

    // One thread at a time calls these three.
    void InitAlertPipe();
    void SendAlertToPipe(const AlertRecord& alert);
    void CloseAlertPipe();

private:
    void StartClient();
    void EndClient();
    void AlertPipeRestart(const AlertRecord& alert);
    bool Write(const AlertRecord& alert);
    void NoteFailure();
    void PipeTrace(std::string_view text) const;

    const Clock& clock_;

    // These belong to the restart thread for as long as `restarting_` is set.
    ScopedHandle pipe_;
    ScopedHandle handshake_;
    ScopedHandle client_;
    std::optional<Milliseconds> failing_since_;

    std::atomic<bool> restarting_ = false;
    std::jthread restart_;
};

}  // namespace quorvane::agent
