// Stands in for a site's alert-distribution client: appends what comes down the pipe to "alerts" in the root.

#include <array>

#include "agent/log/alert_pipe.h"
#include "common/locks.h"
#include "common/pipes_and_files.h"
#include "platform/files.h"
#include "platform/installation.h"
#include "platform/socket.h"

int main() {
    using namespace quorvane;
    ScopedHandle presence;
    if (CreateCommonEventSemaphore("Sim_Client_A", presence.Out()) != CreateResult::Created) return 1;
    const UniqueFd pipe = ConnectLocal(PipePath(agent::kAlertPipeName), LocalKind::Messages);
    if (!pipe) return 1;
    const ScopedHandle handshake(G_OpenSemaphore("Sim_Write_Read"));
    PostCommonEventSemaphore(handshake.Get());

    std::array<uint8_t, AlertRecord::kSize> alert;
    while (ReceiveSome(pipe.Get(), alert, kForever).size == alert.size()) AppendToFile(InstallRoot() / "alerts", alert);
    return 0;
}
