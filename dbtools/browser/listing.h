#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/logs/database/name_tables.h"
#include "dbtools/browser/record_filter.h"

namespace quorvane::dbtools {

// A label and, in bold, its value.
struct Labelled {
    std::string label;
    std::string value;
};
using ListingLine = std::vector<Labelled>;

// The words of a printout: the records that pass a filter, in the order of their IDs, under a header that states it.
template <typename Record>
class Listing {
public:
    // Records that are stored from now on are not part of it.
    Listing(console::CODBCConnection& database, CRecordFilter filter);

    static std::string Title();
    std::vector<ListingLine> FilterLines() const;

    bool AtEnd() const { return ahead_.empty() && next_after_ >= last_id_; }
    // Does a bounded piece of work: gives the lines of the next entry, or none if it has not come to one yet.
    std::vector<ListingLine> Step();
    int64_t Entries() const { return entries_; }

private:
    const console::CRecordTable<Record> table_;
    const console::NameTables names_;
    const CRecordFilter filter_;
    const console::RecordId last_id_;
    console::RecordId next_after_ = 0;
    std::deque<console::Stored<Record>> ahead_;  // read, matching and not yet printed
    int64_t entries_ = 0;
};

}  // namespace quorvane::dbtools
