#pragma once

#include "console/logs/database/odbc_connection.h"

namespace quorvane::console {

// A box with the driver's words, and the SQLSTATE as its caption.
void ShowDatabaseError(const odbc::Error& error);

// Shows each error from the event loop, so that the code whose statement failed is not entered again under the box.
// An error whose box is still to come or open is not repeated.
DatabaseErrorSink QueuedErrorBoxes();

}  // namespace quorvane::console
