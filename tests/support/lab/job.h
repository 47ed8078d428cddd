#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace quorvane::test {

// A program running in the background, with its output collected. It is killed when the object goes.
class Job {
public:
    // Starts it in the calling thread's network namespace; throws if it cannot be started.
    Job(const std::filesystem::path& program, const std::vector<std::string>& arguments,
        const std::vector<std::string>& environment = {});
    Job(Job&&) = default;
    ~Job();

    Process& Child() { return process_; }

    // All that it has written so far, to either stream.
    std::string Output() const;
    [[nodiscard]] bool WaitForOutput(std::string_view text) const;

    // To its standard input.
    void Type(std::string_view text) const;
    void CloseInput() { input_.Reset(); }

    // Waits for its end and gives the exit code; throws if it takes unreasonably long.
    int Finish();

private:
    UniqueFd output_;
    UniqueFd input_;
    Process process_;
};

}  // namespace quorvane::test
