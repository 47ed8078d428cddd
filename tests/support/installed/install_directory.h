#pragma once

#include <filesystem>

namespace quorvane::test {

// Gives the test's own installation root an install directory, and returns it.
std::filesystem::path MakeInstallDirectory();

}  // namespace quorvane::test
