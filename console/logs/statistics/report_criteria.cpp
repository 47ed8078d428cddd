#include "console/logs/statistics/report_criteria.h"

#include <fmt/format.h>

#include "console/agentlink/connection_text.h"
#include "protocol/ip.h"

namespace quorvane::console {
namespace {

using odbc::Query;

// A date as one number that keeps the order of the days.
constexpr int32_t kKeysPerYear = 1000;
constexpr int32_t kKeysPerMonth = 50;

int32_t DateKey(const DateTime& date) {
    return (date.year - 1) * kKeysPerYear + (date.month - 1) * kKeysPerMonth + date.day;
}

Query InDateRange(const char* year, const char* month, const char* day, const ReportCriteria& criteria) {
    return {fmt::format("({} - 1) * {} + ({} - 1) * {} + {} BETWEEN ? AND ?", year, kKeysPerYear, month, kKeysPerMonth,
                        day),
            {DateKey(criteria.start_date), DateKey(criteria.end_date)}};
}

// The columns are signed, so there the addresses from 128.0.0.0 on come before all others.
Query InHostRange(const char* column, const ReportCriteria& criteria) {
    if (criteria.from_host > criteria.through_host) return {"1 = 0"};
    const auto from = static_cast<int32_t>(criteria.from_host);
    const auto through = static_cast<int32_t>(criteria.through_host);
    return {fmt::format("({0} >= ? {1} {0} <= ?)", column, from > through ? "OR" : "AND"), {from, through}};
}

Query IsOneOf(const char* column, const std::vector<uint16_t>& numbers) {
    std::vector<odbc::Value> values;
    values.reserve(numbers.size());
    for (const uint16_t number : numbers) values.push_back(odbc::SmallInt(number));
    return Query{fmt::format("{} IN (", column)} + odbc::ValueList(std::move(values)) + Query{")"};
}

Query Either(const Query& one, const Query& other) {
    return Query{"("} + odbc::Join({one, other}, " OR ") + Query{")"};
}

Query UsesPort(const std::vector<uint16_t>& ports) {
    return Either(IsOneOf("SRCPORT", ports), IsOneOf("DESTPORT", ports));
}

Query Not(const Query& term) {
    return Query{"NOT "} + term;
}

void AppendActivityFilter(std::vector<Query>& terms, const ReportCriteria& criteria) {
    if (criteria.by_date) terms.push_back(InDateRange("YEAR", "MONTH", "DAY", criteria));
    if (criteria.by_host) terms.push_back(InHostRange("HOSTIP", criteria));
}

void AppendConnectionFilter(std::vector<Query>& terms, const ReportCriteria& criteria) {
    if (criteria.by_date) terms.push_back(InDateRange("EST_YEAR", "EST_MON", "EST_DAY", criteria));
    if (criteria.by_host) terms.push_back(Either(InHostRange("SRCIP", criteria), InHostRange("DESTIP", criteria)));
    if (!criteria.protocols.empty()) terms.push_back(IsOneOf("PROTOCOL", criteria.protocols));
    if (!criteria.services.empty()) terms.push_back(UsesPort(criteria.services));
    if (!criteria.show_icmp) terms.push_back(Not(IsOneOf("PROTOCOL", {kProtocolIcmp})));
    if (!criteria.show_domain) terms.push_back(Not(UsesPort({kDnsPort})));
    if (!criteria.show_nbname) terms.push_back(Not(UsesPort({kNbNamePort})));
}

}  // namespace

ReportCriteria InitialCriteria(const DateTime& today, uint32_t host) {
    return {.kind = host == 0 ? ReportKind::HostActivity : ReportKind::DetailedConnections,
            .by_date = true,
            .start_date = today,
            .end_date = today,
            .by_host = host != 0,
            .from_host = host,
            .through_host = host};
}

void AppendReportFilter(std::vector<Query>& terms, const ReportCriteria& criteria) {
    if (criteria.kind == ReportKind::HostActivity) return AppendActivityFilter(terms, criteria);
    AppendConnectionFilter(terms, criteria);
}

}  // namespace quorvane::console
