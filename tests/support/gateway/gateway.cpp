#include "tests/support/gateway/gateway.h"

#include <csignal>
#include <iostream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "common/install_directory.h"
#include "platform/control_channel.h"
#include "platform/program_names.h"
#include "tests/support/eventually.h"

namespace quorvane::test {
namespace {

std::filesystem::path Built(Program program) {
    return BinDir() / ProgramFileName(program);
}

template <typename Condition>
void AwaitStart(Job& job, Condition ready) {
    if (Eventually([&] { return ready() || !job.Child().Running(); }) && job.Child().Running()) return;
    throw std::runtime_error("A gateway program did not start:\n" + job.Output());
}

}  // namespace

Gateway::Gateway(Host& host, const std::string& card, FacilityMask facilities)
    : host_(host), has_driver_(!card.empty()) {
    std::filesystem::create_directory(root_ / "program");
    for (const ProgramFile& file : kProgramFiles) {
        if (file.delivered) std::filesystem::create_symlink(Built(file.program), File(file.name));
    }
    host_.SetEnv("QUORVANE_ROOT", Root());
    host_.Must(Quoted(Built(Program::ServiceManager).string()) + " register");
    if (!has_driver_) return;

    host_.Must(Quoted(Built(Program::Driver).string()) + " install " + Quoted(card));
    if (facilities == kAllFacilities) return;
    const ScopedEnv installation = Enter();
    if (!DriverParametersKey().Set(kInstallSetValue, facilities)) throw std::runtime_error("No InstallSet written");
}

Gateway::~Gateway() {
    if (!testing::Test::HasFailure()) return;
    if (driver_) std::cout << "The driver printed:\n" << driver_->Output();
    if (agent_) std::cout << "The agent printed:\n" << agent_->Output();
}

void Gateway::Start(const std::vector<std::string>& agent_arguments) {
    if (has_driver_) StartDriver();
    StartAgent(agent_arguments);
}

void Gateway::StartDriver() {
    const std::filesystem::path control = [this] {
        const ScopedEnv installation = Enter();
        return ControlSocketPath();
    }();
    driver_.reset();
    driver_.emplace(host_.Start(Built(Program::Driver), {}));
    AwaitStart(*driver_, [&] { return ControlClient::Connect(control).has_value(); });
}

void Gateway::StartAgent(const std::vector<std::string>& arguments) {
    agent_.reset();
    agent_.emplace(host_.Start(Built(Program::Agent), arguments));
    AwaitStart(*agent_, [this] { return agent_->Output().find("has started successfully") != std::string::npos; });
}

void Gateway::KillAgent() {
    Agent().Child().Signal(SIGKILL);
    Agent().Finish();
}

void Gateway::RestartAgent(const std::vector<std::string>& arguments) {
    KillAgent();
    StartAgent(arguments);
}

int Gateway::StopAgent() {
    Agent().Child().Signal(SIGTERM);
    return Agent().Finish();
}

Manager Gateway::Connect(std::string key) const {
    return {host_, {kLoopbackAddress, kDefaultAgentTcpPort}, std::move(key)};
}

Manager Gateway::Commander() const {
    Manager manager = Connect();
    manager.LogInAsCommander();
    return manager;
}

Manager Gateway::Session(Role role) const {
    Manager manager = Connect();
    if (manager.LogIn(role).code != Reply::Ok) throw std::runtime_error("The agent refused the log-in");
    return manager;
}

}  // namespace quorvane::test
