#include "common/tasks.h"

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/process.h"

namespace quorvane {
namespace {

struct Child {
    Process process;
    bool terminated = false;
};

int NicenessOf(ProcessPriority priority) {
    switch (priority) {
        case ProcessPriority::High: return -10;
        case ProcessPriority::Idle: return 19;
        case ProcessPriority::RealTime: return -20;
        default: return 0;
    }
}

}  // namespace

uint32_t our_time(const Clock& clock) {
    return static_cast<uint32_t>(clock.Now());
}

std::tm our_localtime(uint32_t time) {
    return LocalTime(time);
}

void ProcessSleep(Milliseconds time) {
    std::this_thread::sleep_for(time);
}

Handle CreateParallelThread(std::function<void()> routine) {
    try {
        return MakeHandle(std::jthread(std::move(routine)));
    } catch (const std::system_error& error) {
        errno = error.code().value();
        return kInvalidHandle;
    }
}

void DestroyParallelThread(Handle& thread) {
    CloseHandleObject(std::exchange(thread, kInvalidHandle));
}

Handle G_CreateProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       ProcessPriority priority) {
    std::optional<Process> process = Process::Start(program, arguments, {.niceness = NicenessOf(priority)});
    return process ? MakeHandle(Child{std::move(*process)}) : kNoHandle;
}

bool G_TerminateProcess(Handle process) {
    const auto child = ObjectOf<Child>(process);
    if (!child || !child->process.Running() || !child->process.Signal(SIGKILL)) return false;
    child->terminated = true;
    return child->process.Wait(kForever).has_value();
}

uint32_t G_GetExitCodeProcess(Handle process) {
    const auto child = ObjectOf<Child>(process);
    if (!child) return kNoExitCode;
    return child->terminated ? 0 : child->process.Wait(Milliseconds::zero()).value_or(kStillRunning);
}

int G_system(const std::string& command) {
    std::optional<Process> shell = Process::Start("/bin/sh", {"-c", command});
    return shell ? shell->Wait(kForever).value_or(-1) : -1;
}

int G_GetLastError() {
    return errno;
}

}  // namespace quorvane
