#pragma once

#include <optional>
#include <span>

#include "platform/odbc/connection.h"

namespace quorvane::console {

// Widths of the text columns.
inline constexpr size_t kAgentNameWidth = 20;
inline constexpr size_t kHostNameWidth = 50;
inline constexpr size_t kLogOnNameWidth = 20;
inline constexpr size_t kServiceNameWidth = 20;

struct TableSchema {
    const char* name;
    const char* columns;
    const char* key;               // the columns of its unique index
    const char* origin = nullptr;  // of a second one, on where a record came from
};

struct DatabaseSchema {
    const char* data_source;
    const char* file;  // its name when the database is a file
    std::span<const TableSchema> tables;
};

extern const DatabaseSchema kLogDatabaseSchema;         // alerts, logs, netnames, srvname, hosts
extern const DatabaseSchema kStatisticsDatabaseSchema;  // hostinfo, hostdet

// Drops the schema's tables and makes them anew, empty. Gives the first error; tables made before it stay.
[[nodiscard]] std::optional<odbc::Error> CreateTables(odbc::Connection& connection, const DatabaseSchema& schema);

}  // namespace quorvane::console
