#pragma once

#include <optional>
#include <string>

#include "platform/odbc/connection.h"

namespace quorvane::console {

// Brings the statistics tables of an earlier release up to date: a table without its unique key, which may hold one
// entry in several rows, keeps of these the row with the latest counts and gets the key; a table without the column
// that tells connections apart gets it. A table that is up to date is left alone. A table that cannot be brought up to
// date is left as it was, and the text says which and why; the other one may have been.
[[nodiscard]] std::optional<std::string> UpgradeStatisticsTables(odbc::Connection& connection);

}  // namespace quorvane::console
