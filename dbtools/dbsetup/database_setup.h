#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "console/logs/database/schema.h"
#include "platform/odbc/data_source.h"

namespace quorvane::dbtools {

inline constexpr char kNoPreferredDriver[] = "Access driver don't exist.";

struct SetupOutcome {
    bool succeeded = false;
    std::string message;
    std::optional<odbc::Error> cause;  // to be shown before the message
};

// What the installer leaves in the database folder. Files that are not there are no error.
void DeleteInstallerFiles(const std::filesystem::path& folder);

// Both make the two data sources anew and give them empty tables, whatever they held.
SetupOutcome SetUpInFolder(const std::filesystem::path& folder);
SetupOutcome SetUpOnServer(const std::string& driver, const odbc::Settings& settings);

}  // namespace quorvane::dbtools
