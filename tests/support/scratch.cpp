#include "tests/support/scratch.h"

#include <cstdlib>
#include <system_error>

#include <gtest/gtest.h>

namespace quorvane::test {
namespace {

struct Sandbox {
    Sandbox() {
        for (const char* folder : {"root/program", "root/run", "home"})
            std::filesystem::create_directories(dir / folder);
    }

    ScratchDir dir;
    ScopedEnv root{"QUORVANE_ROOT", dir / "root"};
    ScopedEnv home{"QUORVANE_HOME", dir / "home"};
    ScopedEnv data_sources{"ODBCINI", dir / "odbc.ini"};
};

class SandboxListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { sandbox_.emplace(); }
    void OnTestEnd(const testing::TestInfo&) override { sandbox_.reset(); }

    std::optional<Sandbox> sandbox_;
};

}  // namespace

ScratchDir::ScratchDir() {
    std::string pattern = std::filesystem::temp_directory_path() / "quorvane-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), pattern);
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* previous = getenv(name_.c_str())) previous_ = previous;
    setenv(name_.c_str(), value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

void IsolateEveryTest() {
    testing::UnitTest::GetInstance()->listeners().Append(new SandboxListener);
}

std::filesystem::path BinDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin";
}

}  // namespace quorvane::test
