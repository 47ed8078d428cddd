#include "tests/support/lab/job.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>

#include <csignal>
#include <stdexcept>
#include <system_error>

#include "platform/files.h"
#include "platform/socket.h"
#include "tests/support/eventually.h"

namespace quorvane::test {
namespace {

constexpr std::chrono::seconds kLongestRun{180};

// Appending keeps the lines of several writers from landing on each other.
UniqueFd NewOutputFile() {
    UniqueFd file(memfd_create("output", MFD_CLOEXEC));
    fcntl(file.Get(), F_SETFL, O_APPEND);
    return file;
}

Process Launch(const std::filesystem::path& program, const std::vector<std::string>& arguments, ProcessOptions options,
               UniqueFd& input) {
    int ends[2] = {-1, -1};
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    input.Reset(ends[0]);
    const UniqueFd childs_end(ends[1]);
    options.input = childs_end.Get();
    std::optional<Process> process = Process::Start(program, arguments, options);
    if (!process) throw std::system_error(errno, std::generic_category(), program);
    return std::move(*process);
}

}  // namespace

Job::Job(const std::filesystem::path& program, const std::vector<std::string>& arguments,
         const std::vector<std::string>& environment)
    : output_(NewOutputFile()),
      process_(Launch(program, arguments, {.environment = environment, .output = output_.Get()}, input_)) {}

Job::~Job() {
    if (process_.Signal(SIGKILL)) process_.Wait(kForever);
}

std::string Job::Output() const {
    return std::string(AsText(ReadFile("/proc/self/fd/" + std::to_string(output_.Get())).value()));
}

bool Job::WaitForOutput(std::string_view text) const {
    return Eventually([&] { return Output().find(text) != std::string::npos; });
}

void Job::Type(std::string_view text) const {
    SendAll(input_.Get(), AsBytes(text), kLongestRun);
}

int Job::Finish() {
    if (const std::optional<int> code = process_.Wait(kLongestRun)) return *code;
    throw std::runtime_error("the program did not end; its output:\n" + Output());
}

}  // namespace quorvane::test
