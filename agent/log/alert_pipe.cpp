#include "agent/log/alert_pipe.h"

#include <fmt/printf.h>

#include "common/install_directory.h"
#include "common/locks.h"
#include "common/pipes_and_files.h"
#include "common/tasks.h"
#include "common/trace.h"
#include "platform/files.h"
#include "platform/program_names.h"
#include "protocol/record_codec.h"

namespace quorvane::agent {
namespace {

constexpr std::string_view kClientPresence = "Sim_Client_A";     // held by a client while it runs
constexpr std::string_view kClientHandshake = "Sim_Write_Read";  // released by a client once it has connected
constexpr Milliseconds kHandshakeLimit{2000};

CreateResult ProbeClientPresence() {
    ScopedHandle presence;
    return G_CreateCommonEventSemaphore(kClientPresence, presence.Out());
}

}  // namespace

void AlertPipe::PipeTrace(std::string_view text) const {
    if (tracing) PrintInfo(text);
}

void AlertPipe::NoteFailure() {
    if (!failing_since_) failing_since_ = clock_.Uptime();
}

void AlertPipe::InitAlertPipe() {
    failing_since_.reset();
    pipe_.Close();
    pipe_.Out() = G_CreateNamedPipe(kAlertPipeName);
    if (!pipe_) {
        PipeTrace(" SerAlert: ERROR_CREATE_PIPE\n");
        NoteFailure();
    }
    switch (ProbeClientPresence()) {
        case CreateResult::Created: StartClient(); break;
        case CreateResult::Failed: PipeTrace(" SerAlert: ERROR_CREATE_SIMAPHORE\n "); break;
        case CreateResult::Existed:
            PipeTrace(" SerAlert: ERROR ALREADY CLIENT\n");
            NoteFailure();
            break;
    }
}

void AlertPipe::StartClient() {
    const auto program = MakeFullFileName(ProgramFileName(Program::AlertClient)).value_or("");
    if (!FileExists(program)) return PipeTrace("SerAlert : NO File - " + program.string());
    G_CreateCommonEventSemaphore(kClientHandshake, handshake_.Out());
    client_.Out() = G_CreateProcess(program);
    if (client_ && WaitCommonEventSemaphore(handshake_.Get(), kHandshakeLimit) == kObtained) {
        PrintInfo("SerAlert : INIT Pipe  and service Alert Ok  ");
    } else {
        PipeTrace("SerAlert : Error INIT pipe or client ");
    }
    PostCommonEventSemaphore(handshake_.Get());
}

bool AlertPipe::Write(const AlertRecord& alert) {
    return G_WriteFile(pipe_.Get(), Encoded(EncodeAlertRecord, alert));
}

void AlertPipe::SendAlertToPipe(const AlertRecord& alert) {
    PipeTrace(fmt::sprintf("In pipe : ID Alert: %5d Src addr:%lu  Dst addr:%lu Protocol:%u FltrNAddr:%lu  ",
                           fmt::underlying(alert.id), alert.source, alert.destination, alert.protocol,
                           alert.filter_address));
    if (restarting_) return;
    if (Write(alert)) return failing_since_.reset();

    PipeTrace(" SerAlert:  Error  writing in PIPE   ");
    // A client that has ended by itself is reaped now: a quiet gateway may not restart it for a long time.
    if (client_) G_GetExitCodeProcess(client_.Get());
    NoteFailure();
    if (clock_.Uptime() - *failing_since_ < std::chrono::seconds(restart_delay_seconds)) return;
    // Waiting for a new client takes seconds, which the managers' alerts must not.
    restarting_ = true;
    restart_ = std::jthread(&AlertPipe::AlertPipeRestart, this, alert);
}

void AlertPipe::AlertPipeRestart(const AlertRecord& alert) {
    EndClient();
    InitAlertPipe();
    Write(alert);
    restarting_ = false;
}

void AlertPipe::EndClient() {
    handshake_.Close();
    if (client_ && G_TerminateProcess(client_.Get())) PipeTrace(" SerAlert: Terminate Prosecc Client");
    client_.Close();
}

void AlertPipe::CloseAlertPipe() {
    if (restart_.joinable()) restart_.join();
    EndClient();
    if (pipe_) PipeTrace(" SerAlert:  CLOSE  service  sending ALERT'S in pipe ");
    pipe_.Close();
}

}  // namespace quorvane::agent
