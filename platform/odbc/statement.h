#pragma once

#include "platform/odbc/handle.h"
#include "platform/odbc/query.h"

namespace quorvane::odbc {

// Runs a query on a statement handle of its own, which is gone when the result is returned.
Result RunStatement(const Handle& connection, const Query& query);

}  // namespace quorvane::odbc
