#include "tests/support/lab/host.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

#include "platform/files.h"
#include "platform/socket.h"
#include "platform/text.h"
#include "tests/support/eventually.h"

namespace quorvane::test {
namespace {

constexpr const char* kShell = "/bin/sh";
constexpr const char* kSearchPath = "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
constexpr std::chrono::seconds kPatience{60};

// Holds a new namespace until the test closes its standard input or dies, and then kills whatever else is in it.
// It repeats, because one of the victims may be busy restarting another. $1 is the test, which may be visiting.
constexpr const char* kJanitor = R"(
echo $$
read -r _
again=yes
while [ "$again" ]; do
    again=
    for process in /proc/[0-9]*; do
        id=${process#/proc/}
        [ "$id" != $$ ] && [ "$id" != "$1" ] && [ "$process/ns/net" -ef /proc/$$/ns/net ] &&
            kill -9 "$id" 2>/dev/null && again=yes
    done
done
)";

UniqueFd OpenNamespace(std::string_view process) {
    UniqueFd handle(open(fmt::format("/proc/{}/ns/net", process).c_str(), O_RDONLY | O_CLOEXEC));
    if (!handle) throw std::system_error(errno, std::generic_category(), "opening a network namespace");
    return handle;
}

void Configure(const Plug& plug) {
    if (!plug.address.empty()) plug.host.Must(fmt::format("ip address add {} dev {}", plug.address, plug.card));
    plug.host.Must(fmt::format("ip link set {} up", plug.card));
}

bool IsUp(const Plug& plug) {
    return plug.host.Must("ip link show " + plug.card).find("state UP") != std::string::npos;
}

}  // namespace

Host::Host() {
    int ends[2] = {-1, -1};
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    janitor_.Reset(ends[0]);
    UniqueFd janitors_end(ends[1]);
    // Forked off, it is no child of the test's, and so outlives a test runner that kills a test with its children.
    auto starter = Process::Start(
        "/usr/bin/setsid", {"--fork", "unshare", "--net", kShell, "-c", kJanitor, "janitor", std::to_string(getpid())},
        {.environment = {kSearchPath}, .input = janitors_end.Get(), .output = janitors_end.Get()});
    janitors_end.Reset();
    if (starter) starter->Wait(kPatience);

    uint8_t answer[256] = {};
    const std::string_view said = Trim(AsText({answer, ReceiveSome(janitor_.Get(), answer, kPatience).size}));
    if (said.empty() || said.find_first_not_of("0123456789") != std::string_view::npos) {
        throw std::runtime_error(fmt::format("cannot make a network namespace (the lab needs root): {}", said));
    }
    anchor_ = std::stoi(std::string(said));
    namespace_ = OpenNamespace(said);
    environment_.emplace_back(kSearchPath);
    Must("ip link set lo up");
}

Host::~Host() {
    shutdown(janitor_.Get(), SHUT_WR);
    ReadAll(janitor_.Get());  // ends when the janitor does
}

Host::Visit::Visit(const Host& host) : home_(OpenNamespace("thread-self")) {
    if (setns(host.namespace_.Get(), CLONE_NEWNET) != 0)
        throw std::system_error(errno, std::generic_category(), "setns");
}

Host::Visit::~Visit() {
    const int reason = errno;
    setns(home_.Get(), CLONE_NEWNET);
    errno = reason;
}

Job Host::Start(const std::filesystem::path& program, const std::vector<std::string>& arguments) const {
    // The last setting of a name must win, and a program takes the first.
    return In([&] { return Job(program, arguments, {environment_.rbegin(), environment_.rend()}); });
}

Job Host::Start(const std::string& command) const {
    // Bash hands its process over to a simple command, so signals reach the program itself.
    return Start("/bin/bash", {"--norc", "-c", command});
}

Outcome Host::Run(const std::string& command) const {
    Job job = Start(command);
    job.CloseInput();
    const int status = job.Finish();
    return {status, job.Output()};
}

std::string Host::Must(const std::string& command) const {
    const Outcome outcome = Run(command);
    if (!outcome)
        throw std::runtime_error(fmt::format("`{}` ended with {}:\n{}", command, outcome.status, outcome.output));
    return outcome.output;
}

void Host::SetOffloads(std::string_view card, bool on) const {
    Must(fmt::format("ethtool -K {0} rx {1} tx {1} sg {1} tso {1} gso {1} gro {1}", card, on ? "on" : "off"));
}

void Cable(const Plug& a, const Plug& b) {
    a.host.Must(fmt::format("ip link add {} type veth peer name {} netns {}", a.card, b.card, b.host.Anchor()));
    Configure(a);
    Configure(b);
    if (!Eventually([&] { return IsUp(a) && IsUp(b); })) throw std::runtime_error("the cable did not come up");
}

std::string Quoted(std::string_view word) {
    return fmt::format("'{}'", fmt::join(Split(word, '\''), R"('\'')"));
}

}  // namespace quorvane::test
