#pragma once

#include <stdexcept>

#include "common/date_time.h"
#include "console/logs/database/odbc_connection.h"
#include "platform/address.h"

namespace quorvane::test {

inline constexpr DateTime kConnectionsDay{1999, 1, 2};
inline constexpr uint32_t kFirstWebClient = Ipv4(192, 168, 1, 5);
inline constexpr uint32_t kWebServer = Ipv4(10, 0, 0, 1);

// Fills hostdet with connections to port 80, each from the next address. Their sent bytes count from 0.
inline void StoreWebConnections(console::CODBCConnection& statistics, int32_t count) {
    const odbc::Result result = statistics.Run(
        {"WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) INSERT INTO hostdet "
         "SELECT 'gateway', ? + i, ?, 6, 1025, 80, i, 100000, 1999, 1, 2, 17, 5, 9, 1999, 1, 2, 17, 6, 0, 1025 * 65536 "
         "+ 80 FROM n",
         {count, odbc::Integer(kFirstWebClient), odbc::Integer(kWebServer)}},
        console::OnError::Silent);
    if (result.error) throw std::runtime_error(result.error->message);
}

}  // namespace quorvane::test
