#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvane::test {

// A fresh directory that is removed with all it holds.
class ScratchDir {
public:
    ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir();

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Sets an environment variable for as long as it lives.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// Gives each test an empty QUORVANE_ROOT and QUORVANE_HOME and its own ODBCINI, so that none meets another's files
// or the machine's.
void IsolateEveryTest();

// The folder of the built programs.
std::filesystem::path BinDir();

}  // namespace quorvane::test
