#pragma once

#include <cstdint>
#include <vector>

#include "common/date_time.h"
#include "platform/odbc/query.h"

namespace quorvane::console {

enum class ReportKind { HostActivity, DetailedConnections };

// What a report lists. Both ranges include their ends.
struct ReportCriteria {
    ReportKind kind = ReportKind::HostActivity;

    bool by_date = false;
    DateTime start_date = {};
    DateTime end_date = {};

    bool by_host = false;
    uint32_t from_host = 0;
    uint32_t through_host = 0;

    // For the detailed report only. An empty list means all.
    std::vector<uint16_t> protocols = {};
    std::vector<uint16_t> services = {};
    bool show_icmp = true;
    bool show_domain = true;
    bool show_nbname = true;
};

// What a new report offers: today's host activity or, for a host other than 0, its connections of today.
ReportCriteria InitialCriteria(const DateTime& today, uint32_t host);

// Adds the terms that a row of the report must all meet.
void AppendReportFilter(std::vector<odbc::Query>& terms, const ReportCriteria& criteria);

}  // namespace quorvane::console
