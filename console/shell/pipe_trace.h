#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/process.h"
#include "platform/unique_fd.h"

namespace quorvane::console {

// While it lives, trace texts go to a child program, each as a 32-bit length and that many bytes. The child's one
// argument is the descriptor to read; a length of 0 tells it to end.
class PipeTrace {
public:
    // A program that cannot be started leaves tracing off.
    explicit PipeTrace(const std::filesystem::path& program);
    ~PipeTrace();

private:
    UniqueFd read_end_;  // kept open, so that a child that has died raises no SIGPIPE
    UniqueFd write_end_;
    std::optional<Process> child_;
};

// Any thread may call it. It never waits: a text that the child has no room for is dropped.
void WritePipeTrace(std::string_view text);

}  // namespace quorvane::console
