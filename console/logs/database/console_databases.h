#pragma once

#include "console/logs/database/name_tables.h"
#include "console/logs/database/odbc_connection.h"
#include "console/logs/database/schema.h"

namespace quorvane::console {

// The two connections that the console keeps for its whole run, under one lock.
struct ConsoleDatabases {
    explicit ConsoleDatabases(const DatabaseErrorSink& show_error)
        : ConsoleDatabases(CODBCConnection::Options{.show_error = show_error}) {}

    CODBCConnection logs;
    CODBCConnection statistics;
    NameTables names{logs};

private:
    explicit ConsoleDatabases(const CODBCConnection::Options& shared)
        : logs(kLogDatabaseSchema.data_source, shared), statistics(kStatisticsDatabaseSchema.data_source, shared) {}
};

}  // namespace quorvane::console
