#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/logs/database/odbc_connection.h"
#include "protocol/alert_record.h"
#include "protocol/log_record.h"

namespace quorvane::console {

// A row's ID in the table alerts or logs: one more than the greatest when it was stored.
using RecordId = int32_t;
inline constexpr RecordId kNotStored = 0;

template <typename Record>
struct Stored {
    RecordId id = kNotStored;
    std::string agent;
    Record record;

    bool operator==(const Stored&) const = default;
};

// What an agent gave a record, the same in every console that receives it: a number of its own and the time on the
// agent's clock. Consoles that share a database store the record once by it.
struct Origin {
    uint32_t number = 0;
    uint32_t time = 0;

    bool operator==(const Origin&) const = default;
};

struct Insertion {
    RecordId id = kNotStored;
    bool earlier = false;  // another console had stored the record

    bool operator==(const Insertion&) const = default;
};

// A record as an agent sent it, and its ID once stored.
template <typename Record>
struct Arriving {
    Stored<Record> stored;
    Origin origin;
};

// Terms that a row must all meet; none select the whole table.
using Condition = std::vector<odbc::Query>;

struct Selection {
    int64_t count = 0;
    RecordId last_id = kNotStored;
};

struct TimeRange {
    uint32_t from = 0;
    uint32_t through = 0;
};

// A run of a selection's rows, found from a known ID so that the cost does not grow with the table.
struct Page {
    enum class Side { After, Before };

    Side side = Side::After;
    int64_t id = 0;    // not part of the page
    int64_t skip = 0;  // rows of the selection between that ID and the page
    int64_t limit = 1;
};

// The table that holds the records of one type. A statement that fails is shown and gives the empty result.
template <typename Record>
class CRecordTable {
public:
    explicit CRecordTable(CODBCConnection& connection) : connection_(connection) {}

    // 0 for an empty table or no connection, -1 if the statement fails.
    RecordId GetMaxId() const;
    // Gives the ID of the new row, or kNotStored.
    RecordId Insert(const std::string& agent, const Record& record) const;
    // Stores a record that an agent sent, unless it is there already; gives the ID of its row either way. A table made
    // before records had an origin takes it as Insert would.
    Insertion InsertOnce(const std::string& agent, const Record& record, Origin origin) const;
    // Each as InsertOnce does, in their order and in one transaction, where the engine admits one writer at a time
    // anyway; each record takes its ID. None when they were not stored so, and are to be stored one by one.
    std::optional<std::vector<Insertion>> InsertTogether(std::span<Arriving<Record>> records) const;
    std::optional<Stored<Record>> Select(RecordId id) const;
    void Delete(RecordId id) const;
    int64_t Count() const { return Measure({}).count; }

    Selection Measure(const Condition& condition) const;
    // In the order of their IDs, on either side.
    std::vector<Stored<Record>> SelectPage(Condition condition, const Page& page) const;
    bool DeleteAll(const Condition& condition) const;
    // None for an empty table.
    std::optional<TimeRange> ReadTimeRange() const;

private:
    CODBCConnection& connection_;
};

using CAlertsTable = CRecordTable<AlertRecord>;
using CLogsTable = CRecordTable<LogRecord>;

}  // namespace quorvane::console
