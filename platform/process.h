#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/unique_fd.h"

namespace quorvane {

struct ProcessOptions {
    std::vector<std::string> environment;  // "NAME=value", over the caller's own
    int input = -1;                        // descriptor for standard input; by default the caller's
    int output = -1;                       // the same for standard output and error
    int niceness = 0;
    bool own_session = false;     // out of reach of the caller's terminal
    int parent_death_signal = 0;  // sent to the child when the thread that started it ends
};

// A child process. Dropping the object leaves the child running.
class Process {
public:
    // No shell and no search: `program` is one path, and each argument arrives as given. The child inherits no other
    // descriptors and no signal settings.
    static std::optional<Process> Start(const std::filesystem::path& program,
                                        const std::vector<std::string>& arguments = {},
                                        const ProcessOptions& options = {});

    pid_t Id() const { return id_; }

    // The exit code, or 128 + the signal that ended it; none while it runs.
    std::optional<int> Wait(Milliseconds limit);
    bool Running() { return !Wait(Milliseconds::zero()); }

    // Never reaches another process that has taken over the id.
    bool Signal(int signal);

    // SIGTERM, and SIGKILL once the grace has passed. Returns as Wait does.
    int Stop(Milliseconds grace);

    // Readable once the child has ended.
    int Fd() const { return handle_.Get(); }

private:
    Process(pid_t id, UniqueFd handle) : id_(id), handle_(std::move(handle)) {}

    pid_t id_;
    UniqueFd handle_;
    std::optional<int> exit_code_;
};

}  // namespace quorvane
