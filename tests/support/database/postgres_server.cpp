#include "tests/support/database/postgres_server.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <vector>

#include "tests/support/eventually.h"

namespace quorvane::test {
namespace {

constexpr char kUser[] = "quorvane";
constexpr char kPort[] = "5432";  // only a part of the socket's name

// The server refuses to run as root.
const passwd& Account() {
    const passwd* account = geteuid() == 0 ? getpwnam("postgres") : getpwuid(geteuid());
    if (account == nullptr) throw std::runtime_error("PostgreSQL is not installed");
    return *account;
}

// The child ends with this process, however that ends.
pid_t StartTool(const std::string& tool, std::vector<std::string> arguments) {
    const std::filesystem::path version = std::filesystem::directory_iterator("/usr/lib/postgresql")->path();
    std::string program = version / "bin" / tool;
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    const passwd& account = Account();

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot start " + tool);
    if (child > 0) return child;
    dup2(open("/dev/null", O_WRONLY), STDOUT_FILENO);
    if (chdir("/") == 0 && setgid(account.pw_gid) == 0 && setuid(account.pw_uid) == 0 &&
        prctl(PR_SET_PDEATHSIG, SIGQUIT) == 0)
        execv(program.c_str(), argv.data());
    _exit(EXIT_FAILURE);
}

bool Succeeds(pid_t child) {
    int status = 0;
    return waitpid(child, &status, 0) == child && status == 0;
}

}  // namespace

PostgresServer::PostgresServer() {
    if (chown(dir_.Path().c_str(), Account().pw_uid, Account().pw_gid) != 0 ||
        !Succeeds(StartTool("initdb", {"--no-sync", "--no-locale", "--encoding=UTF8", "--auth=trust", "--username",
                                       kUser, dir_ / "data"})))
        throw std::runtime_error("initdb failed");
    Start();
}

PostgresServer::~PostgresServer() {
    Stop();
}

void PostgresServer::Start() {
    server_ = StartTool("postgres", {"-D", dir_ / "data", "-k", dir_.Path(), "-p", kPort, "-F",
                                     "--listen_addresses=", "--log_min_messages=panic"});
    if (!Eventually([&] { return Succeeds(StartTool("pg_isready", {"-h", dir_.Path(), "-p", kPort})); }))
        throw std::runtime_error("PostgreSQL did not start");
}

void PostgresServer::Stop() {
    if (server_ == 0) return;
    kill(server_, SIGINT);
    Succeeds(std::exchange(server_, 0));
}

odbc::Settings PostgresServer::SettingsFor(const std::string& database) const {
    return {
        {"Servername", dir_.Path()}, {"Port", kPort}, {"Database", database}, {"Username", kUser}, {"CommLog", "0"}};
}

}  // namespace quorvane::test
