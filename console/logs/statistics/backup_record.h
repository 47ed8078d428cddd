#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/date_time.h"
#include "console/shell/object_store.h"

// What the store remembers of the statistics database's backups, and what a backup is called.
namespace quorvane::console {

// The days between backups, as they were typed.
std::string LoadBackupDays(const ObjectStore& store);
Result SaveBackupDays(ObjectStore& store, std::string_view text);
// The text's leading number, if that is from 1 to 100.
std::optional<uint16_t> ParseBackupDays(std::string_view text);

Result SaveBackupTime(ObjectStore& store, const DateTime& day);
// "1997 May 03", or "none yet"
std::string LastBackupText(const ObjectStore& store);

// Whether the days between backups have passed since the last backup. Before the first, the first call starts the
// count.
bool CheckBackupDue(ObjectStore& store, const DateTime& today);

// "97503." for 3 May 1997.
std::string DefaultBackupStem(const DateTime& day);
// The file for a chosen stem: "97503.db" for "97503." and for "97503".
std::filesystem::path BackupFileFor(std::filesystem::path stem);

}  // namespace quorvane::console
