#pragma once

#include <filesystem>

#include "common/date_time.h"

namespace quorvane::console {

// Writes into `empty`, the database that a backup puts in the place of `database`, what `database` holds of the
// entries that the agents may send again, seen on `since` or later, with their counts as the agents had them. False
// if that could not be done.
[[nodiscard]] bool TakeOverRecentEntries(const std::filesystem::path& empty, const std::filesystem::path& database,
                                         const DateTime& since);

}  // namespace quorvane::console
