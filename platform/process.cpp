#include "platform/process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/wakeup.h"

namespace quorvane {
namespace {

constexpr int kCouldNotRun = 127;
constexpr int kSignalledBase = 128;

std::vector<std::string> EnvironmentWith(std::vector<std::string> settings) {
    for (char** inherited = environ; *inherited != nullptr; ++inherited) {
        const std::string_view setting = *inherited;
        const std::string_view name = setting.substr(0, setting.find('=') + 1);
        if (std::ranges::none_of(settings, [&](const std::string& own) { return own.starts_with(name); })) {
            settings.emplace_back(setting);
        }
    }
    return settings;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers(texts.size() + 1);
    std::ranges::transform(texts, pointers.begin(), [](std::string& text) { return text.data(); });
    return pointers;
}

// Runs between fork and exec, where only system calls are safe.
void PrepareChild(const ProcessOptions& options, pid_t parent) {
    if (options.own_session) setsid();
    if (options.niceness != 0) setpriority(PRIO_PROCESS, 0, options.niceness);
    if (options.parent_death_signal != 0) {
        prctl(PR_SET_PDEATHSIG, options.parent_death_signal);
        if (getppid() != parent) _exit(kCouldNotRun);
    }
    if (options.input >= 0) dup2(options.input, STDIN_FILENO);
    if (options.output >= 0) {
        dup2(options.output, STDOUT_FILENO);
        dup2(options.output, STDERR_FILENO);
    }
    close_range(STDERR_FILENO + 1, ~0U, CLOSE_RANGE_CLOEXEC);

    for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD}) signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

std::optional<Process> Process::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                      const ProcessOptions& options) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environment = EnvironmentWith(options.environment);
    const std::vector<char*> argv = PointersTo(words);
    const std::vector<char*> envp = PointersTo(environment);

    // A successful exec closes this pipe; a failed one sends its reason through it.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    const UniqueFd from_child(ends[0]);
    UniqueFd to_parent(ends[1]);

    const pid_t parent = getpid();
    const pid_t id = fork();
    if (id < 0) return std::nullopt;
    if (id == 0) {
        PrepareChild(options, parent);
        execve(argv[0], argv.data(), envp.data());
        [[maybe_unused]] const ssize_t sent = write(to_parent.Get(), &errno, sizeof errno);
        _exit(kCouldNotRun);
    }
    to_parent.Reset();

    UniqueFd handle(static_cast<int>(syscall(SYS_pidfd_open, id, 0)));
    int reason = errno;
    if (handle && TEMP_FAILURE_RETRY(read(from_child.Get(), &reason, sizeof reason)) == 0) {
        return Process(id, std::move(handle));
    }
    kill(id, SIGKILL);
    TEMP_FAILURE_RETRY(waitpid(id, nullptr, 0));
    errno = reason;
    return std::nullopt;
}

std::optional<int> Process::Wait(Milliseconds limit) {
    if (!exit_code_ && WaitReadable(Fd(), limit) == IoResult::Done) {
        int status = 0;
        TEMP_FAILURE_RETRY(waitpid(id_, &status, 0));
        exit_code_ = WIFSIGNALED(status) ? kSignalledBase + WTERMSIG(status) : WEXITSTATUS(status);
    }
    return exit_code_;
}

bool Process::Signal(int signal) {
    return syscall(SYS_pidfd_send_signal, Fd(), signal, nullptr, 0) == 0;
}

int Process::Stop(Milliseconds grace) {
    Signal(SIGTERM);
    if (!Wait(grace)) Signal(SIGKILL);
    return Wait(kForever).value_or(kSignalledBase + SIGKILL);
}

}  // namespace quorvane
