#include "setup/controller/agent_keeper.h"

#include <csignal>

#include "common/install_directory.h"
#include "platform/named_objects.h"
#include "platform/program_names.h"
#include "platform/services/service_wrapper.h"

namespace quorvane::setup {
namespace {

constexpr Milliseconds kCheckPeriod{20000};
constexpr Milliseconds kStopGrace{15000};

}  // namespace

AgentKeeper::AgentKeeper(const Clock& clock) : clock_(clock), next_check_(clock.Uptime() + kCheckPeriod) {}

bool AgentKeeper::StartAgentProcess() {
    if (agent_ || NamedSemaphore::Open(kAgentSemaphoreName)) return false;
    const auto program = MakeFullFileName(ProgramFileName(Program::Agent));
    if (program) agent_ = Process::Start(*program, {}, {.parent_death_signal = SIGTERM});
    return agent_.has_value();
}

void AgentKeeper::Watch() {
    if (agent_ && !agent_->Running()) agent_.reset();
    if (clock_.Uptime() < next_check_) return;
    next_check_ = clock_.Uptime() + kCheckPeriod;
    StartAgentProcess();
}

void AgentKeeper::StopAgent() {
    if (agent_) agent_->Stop(kStopGrace);
    agent_.reset();
}

}  // namespace quorvane::setup
