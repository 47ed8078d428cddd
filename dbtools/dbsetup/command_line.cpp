#include "dbtools/dbsetup/command_line.h"

namespace quorvane::dbtools {

std::optional<SetupOptions> ParseCommandLine(std::span<const std::string> arguments) {
    SetupOptions options;
    std::string folder;
    bool in_folder = false;
    for (const std::string& argument : arguments) {
        if (argument == "/s" || argument == "/p") {
            in_folder = argument == "/p";
            options.silent |= !in_folder;
        } else if (in_folder) {
            // A folder with blanks needs no quotes.
            folder += (folder.empty() ? "" : " ") + argument;
        } else {
            return std::nullopt;
        }
    }
    while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
    options.folder = folder;
    return options;
}

}  // namespace quorvane::dbtools
