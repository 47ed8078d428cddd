#pragma once

#include <cerrno>
#include <filesystem>
#include <string_view>

#include <fmt/format.h>

#include "common/install_directory.h"
#include "common/trace.h"
#include "platform/files.h"
#include "platform/text.h"

namespace quorvane::agent {

// Without an install directory the path is empty, and whatever is tried with it fails.
inline std::filesystem::path InstalledFile(std::string_view name) {
    return MakeFullFileName(name).value_or(std::filesystem::path());
}

// Replaces the file in one step, and says why when it cannot.
inline bool WriteInstalledFile(std::string_view name, ByteView contents) {
    const std::optional<std::filesystem::path> path = MakeFullFileName(name);
    if (!path) return false;
    if (ReplaceFile(*path, contents, FileAccess::OwnerOnly)) return true;
    PrintInfo(fmt::format("Cannot write \"{}\": {}", name, ErrorText(errno)));
    return false;
}

}  // namespace quorvane::agent
