#pragma once

#include <filesystem>
#include <optional>

// The uninstaller's steps that delete files. Each tells whether all that it should delete is gone; what was absent
// already counts as gone. None follows a symbolic link.
namespace quorvane::setup {

// Also stops and removes the service.
bool DeleteQuorvaneEXE(const std::filesystem::path& system_directory);

// Also stops the driver.
bool DeleteQuorvaneDriver(const std::filesystem::path& drivers_directory);

// The install directory that the registry names, resolved, when it is this installation's program folder and holds
// its programs, or has lost them to an earlier removal that did not finish; none when the removal must not touch it.
std::optional<std::filesystem::path> InstallDirectoryToRemove(const std::filesystem::path& install_directory);

// The installation's own files in the install directory, each by its name; whatever else it holds stays, and the
// directory goes only when it is then empty. The path comes from the registry, so one that cannot be an install
// directory is refused.
bool DeleteQuorvaneNonSystemFiles(const std::filesystem::path& install_directory);

// The desktop entries and the unit that starts the services at boot.
bool DeleteProgManGroup();

}  // namespace quorvane::setup
