#include "common/trace.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <fmt/chrono.h>

#include "common/locks.h"

namespace quorvane {
namespace {

constexpr Milliseconds kPrintLockWait{100};
constexpr Milliseconds kRemoteModeWait{1000};
constexpr size_t kRemoteCapacity = 4048;
constexpr size_t kWidestStatusLine = 79;
constexpr uint16_t kMaskBits = 32;
constexpr std::string_view kPrefixes[] = {"   ", "FW ", "NAT", "CR ", "AUT", "DAC"};

constexpr std::pair<uint32_t, const char*> kRoleNames[] = {
    {0, "Not defined (free ?!?)"},
    {1, "Statistics receiver"},
    {2, "Authentication client"},
    {0x10000000, "Commander_Pretender"},
    {0x20000000, "Observer"},
    {0x40000000, "Commander"},
    {0x80000000, "Commander by default"},
    {0xFFFF0000, "Socket validity test"},
    {0xFFFFFFFF, "Remote diagnostics"},
};

struct Trace {
    std::atomic<Handle> print_lock = kNoHandle;
    std::atomic<uint32_t> mask = 0;
    std::atomic<bool> hold = false;
    size_t status_length = 0;  // under the print lock

    std::mutex remote_mutex;
    std::condition_variable remote_free;
    std::string* remote = nullptr;
} trace;

std::string TimeOfDay() {
    return fmt::format("{:%T}", LocalTime(SystemClock().Now()));
}

bool IsEnabled(uint16_t category) {
    return category < kMaskBits && (trace.mask >> category & 1) != 0;
}

bool AppendToRemote(std::string_view text) {
    const std::lock_guard lock(trace.remote_mutex);
    if (trace.remote == nullptr) return false;
    const std::string line = fmt::format("{} {}\n", TimeOfDay(), text);
    if (trace.remote->size() + line.size() + sizeof('\0') < kRemoteCapacity) *trace.remote += line;
    return true;
}

}  // namespace

void SetPrintLock(Handle mutex) {
    trace.print_lock = mutex;
}

void SetPrintHoldMode(bool hold) {
    trace.hold = hold;
}

bool PrintHoldMode() {
    return trace.hold;
}

void SetDebugMask(uint32_t mask) {
    trace.mask = mask;
}

uint32_t DebugMask() {
    return trace.mask;
}

bool IsDebugged(Facility facility) {
    return IsEnabled(static_cast<uint16_t>(facility));
}

void PrintInfo(std::string_view text) {
    // A stalled terminal costs lines, and holds up no thread but the one that is writing to it.
    const MutexOwnership printing(trace.print_lock, trace.hold ? kForever : kPrintLockWait);
    if (!printing) return;

    std::string output;
    if (trace.status_length > 0)
        output = fmt::format("\r{:{}}\r", "", std::min(trace.status_length, kWidestStatusLine));
    const bool is_status = text.ends_with('\r');
    if (is_status) text.remove_suffix(1);
    const std::string line = fmt::format("{} {}", TimeOfDay(), text);
    trace.status_length = is_status ? line.size() : 0;
    output.append(line).append(is_status ? "" : "\n");
    std::fwrite(output.data(), 1, output.size(), stdout);
    std::fflush(stdout);
}

void PrintDebug(uint16_t category, std::string_view text) {
    if (category == kRemoteCategory) {
        if (!AppendToRemote(text)) PrintInfo(text);
    } else if (IsEnabled(category)) {
        const std::string_view prefix = category < std::size(kPrefixes) ? kPrefixes[category] : "???";
        PrintInfo(fmt::format("{}{}{}", prefix, category == 0 ? "" : " ", text));
    }
}

void PrintDebug(Facility facility, std::string_view text) {
    PrintDebug(static_cast<uint16_t>(facility), text);
}

bool SwitchOnRemoteMode(std::string& reply) {
    std::unique_lock lock(trace.remote_mutex);
    if (!trace.remote_free.wait_for(lock, kRemoteModeWait, [] { return trace.remote == nullptr; })) {
        reply = "\nCan't get the DebuggingPrintOwnership\n";
        return false;
    }
    trace.remote = &reply;
    return true;
}

void CancelRemoteMode() {
    const std::lock_guard lock(trace.remote_mutex);
    trace.remote = nullptr;
    trace.remote_free.notify_one();
}

bool RemoteModeStatus() {
    const std::lock_guard lock(trace.remote_mutex);
    return trace.remote != nullptr;
}

std::string NameOfPrivilegeLevel(uint32_t role) {
    for (const auto& [value, name] : kRoleNames) {
        if (value == role) return name;
    }
    return fmt::format("Unrecognized={:x}", role);
}

}  // namespace quorvane
