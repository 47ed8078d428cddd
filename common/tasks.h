#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/handles.h"
#include "platform/clock.h"

// Time, threads and processes by handle.
namespace quorvane {

// Seconds since 1970, as records store them.
uint32_t our_time(const Clock& clock = SystemClock());
std::tm our_localtime(uint32_t time);
void ProcessSleep(Milliseconds time);

// kInvalidHandle when no thread can be started.
Handle CreateParallelThread(std::function<void()> routine);

// Threads end themselves; this waits for that and sets the word to kInvalidHandle.
void DestroyParallelThread(Handle& thread);

enum class ProcessPriority { High = 0, Idle = 1, Normal = 2, RealTime = 3 };

// kNoHandle on failure. The program is one path: no shell, no search. Closing the handle leaves it running.
Handle G_CreateProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments = {},
                       ProcessPriority priority = ProcessPriority::Normal);

// Returns once the process is gone. False if it had ended already.
bool G_TerminateProcess(Handle process);

constexpr uint32_t kStillRunning = 0x103;
constexpr uint32_t kNoExitCode = 0xFFFFFFFF;  // the handle is no process
uint32_t G_GetExitCodeProcess(Handle process);

// Runs a fixed command through the shell; never one that holds outside input.
int G_system(const std::string& command);

// The calling thread's last system error.
int G_GetLastError();

}  // namespace quorvane
