#pragma once

#include <string_view>

namespace quorvane::setup {

// Whether a file of this name in an install directory is one that the installation made: a program or the keys that
// scripts/install copies there, or a file that the programs write beside them. The uninstaller deletes these alone,
// so that what an administrator put into the folder outlives the removal.
bool IsInstallationFile(std::string_view name);

}  // namespace quorvane::setup
