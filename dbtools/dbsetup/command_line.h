#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace quorvane::dbtools {

// Fenlodb [/s] [/p FOLDER]
struct SetupOptions {
    bool silent = false;
    std::filesystem::path folder;  // empty if none was given

    bool operator==(const SetupOptions&) const = default;
};

// A switch is a whole argument, since any path may begin like one. None for an argument that has no meaning.
std::optional<SetupOptions> ParseCommandLine(std::span<const std::string> arguments);

}  // namespace quorvane::dbtools
