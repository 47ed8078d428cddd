#pragma once

#include <filesystem>

// The uninstaller's steps that delete files. Each tells whether all that it should delete is gone; what was absent
// already counts as gone. None follows a symbolic link.
namespace quorvane::setup {

// Also stops and removes the service.
bool DeleteQuorvaneEXE(const std::filesystem::path& system_directory);

// Also stops the driver.
bool DeleteQuorvaneDriver(const std::filesystem::path& drivers_directory);

// The files of the install directory; its folders, its dot-files and the directory itself stay. The path comes from
// the registry, so one that cannot be an install directory is refused.
bool DeleteQuorvaneNonSystemFiles(const std::filesystem::path& install_directory);

// The desktop entries and the unit that starts the services at boot.
bool DeleteProgManGroup();

}  // namespace quorvane::setup
