#pragma once

#include <array>
#include <deque>
#include <optional>
#include <set>
#include <string>

#include "console/logs/database/record_table.h"
#include "console/logs/record_kinds.h"

namespace quorvane::console {

struct GridCell {
    std::string text;
    RecordIcon icon = RecordIcon::None;
    // The cell shows this address in dotted form until its host name is known.
    std::optional<uint32_t> unresolved;
};

// A record as the grids show it. Alerts and logs differ in the first two columns only.
struct GridRow {
    enum Column { kMessage = 2, kSource, kDestination, kService, kTime, kDate, kColumnCount };

    RecordId id = kNotStored;
    int64_t number = 0;  // counts the rows shown; it is not the ID
    std::array<GridCell, kColumnCount> cells;
};

inline std::set<uint32_t> UnresolvedAddresses(const std::deque<GridRow>& rows) {
    std::set<uint32_t> addresses;
    for (const GridRow& row : rows) {
        for (const GridCell& cell : row.cells)
            if (cell.unresolved) addresses.insert(*cell.unresolved);
    }
    return addresses;
}

}  // namespace quorvane::console
