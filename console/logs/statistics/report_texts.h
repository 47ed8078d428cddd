#pragma once

#include <array>
#include <string>

#include "console/logs/database/name_tables.h"
#include "console/logs/statistics/statistics_tables.h"

// The cells of a report, on the screen and on paper.
namespace quorvane::console {

inline constexpr int kReportColumns = 8;
using ReportRow = std::array<std::string, kReportColumns>;

// "mail (10.1.2.3)" if a name is cached, else the address alone.
std::string FormatHostText(const NameTables& names, uint32_t address);
// "http", or "TCP:8081" for a port without a name; for a protocol without ports, its name.
std::string FormatServiceText(uint16_t source_port, uint16_t destination_port, uint16_t protocol);

ReportRow RowTexts(const NameTables& names, const HostSession& session);
ReportRow RowTexts(const NameTables& names, const ConnectionDetail& detail);

}  // namespace quorvane::console
