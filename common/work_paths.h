#pragma once

#include <filesystem>
#include <optional>

#include "common/install_directory.h"
#include "platform/installation.h"

namespace quorvane {

// Where the tools look for an installation's files. An installation puts nothing into the machine's own folders, so
// its system and drivers directories are its program folder too.
struct WorkPaths {
    std::filesystem::path system;
    std::filesystem::path drivers;
    std::filesystem::path install;  // as the registry has it, unchecked
};

inline std::optional<WorkPaths> GetWorkPaths() {
    const std::optional<std::string> install = ProductKey().GetString(kInstallPathValue);
    if (!install) return std::nullopt;
    return WorkPaths{ProgramDir(), ProgramDir(), *install};
}

}  // namespace quorvane
