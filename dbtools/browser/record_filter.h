#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/logs/database/record_table.h"

namespace quorvane::dbtools {

// The kinds of the log filter. Those of the alert filter are the bits of a rule's action.
inline constexpr uint16_t kAlertLogs = 0x01;
inline constexpr uint16_t kPlainLogs = 0x02;
inline constexpr uint16_t kManagerLogs = 0x04;
inline constexpr uint16_t kAllKinds = 0xFF;

inline constexpr uint16_t kAnyPort = 0xFFFF;
inline constexpr uint32_t kLatestTime = std::numeric_limits<int32_t>::max();

// Which rows of a table are shown, printed and deleted. As constructed it selects them all.
struct CRecordFilter {
    // A time that the dialog shows; it limits the selection only if it is set.
    struct Bound {
        uint32_t time = 0;
        bool set = false;
    };

    // Until the table has told its first and last time. Both can be shown in every time zone.
    static constexpr uint32_t kUnknownFrom = 30000;
    static constexpr uint32_t kUnknownThrough = kLatestTime - kUnknownFrom;

    std::vector<std::string> agents;  // none: all
    uint32_t source = 0;              // 0: any
    uint32_t destination = 0;
    uint16_t kinds = kAllKinds;
    Bound from{kUnknownFrom};
    Bound through{kUnknownThrough};
    uint16_t protocol = 0;  // 0: any
    uint16_t port = kAnyPort;
    // How the port was chosen: the entry of the dialog's list of services, or none for a typed number.
    std::optional<int> service_entry = 0;

    bool KnowsTimeRange() const { return from.time != kUnknownFrom || through.time != kUnknownThrough; }
    void SetTimeRange(const std::optional<console::TimeRange>& range);

    // For the grid and Delete All, where an address must match whole.
    template <typename Record>
    console::Condition MakeCondition() const;

    // For the printout, where an octet of 0 in an address matches any.
    bool Matches(const console::Stored<AlertRecord>& stored) const;
    bool Matches(const console::Stored<LogRecord>& stored) const;
};

template <>
console::Condition CRecordFilter::MakeCondition<AlertRecord>() const;
template <>
console::Condition CRecordFilter::MakeCondition<LogRecord>() const;

}  // namespace quorvane::dbtools
