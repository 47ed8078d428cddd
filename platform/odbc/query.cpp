#include "platform/odbc/query.h"

#include <charconv>

namespace quorvane::odbc {

Query& Query::operator+=(const Query& more) {
    text += more.text;
    parameters.insert(parameters.end(), more.parameters.begin(), more.parameters.end());
    return *this;
}

Query ValueList(std::vector<Value> values) {
    std::string marks;
    for (size_t i = 0; i < values.size(); ++i) marks += i == 0 ? "?" : ", ?";
    return {std::move(marks), std::move(values)};
}

Query Join(const std::vector<Query>& terms, std::string_view separator) {
    Query joined;
    for (const Query& term : terms) {
        if (!joined.text.empty()) joined.text += separator;
        joined += term;
    }
    return joined;
}

Query Where(const std::vector<Query>& terms) {
    return terms.empty() ? Query{} : Query{" WHERE "} + Join(terms, " AND ");
}

int64_t Row::Number(size_t column) const {
    const std::string digits = Text(column);
    int64_t number = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return number;
}

bool Error::IsDuplicate() const {
    // SQLite's driver has one state for all its errors.
    constexpr int32_t kSqliteConstraint = 19;
    return state.starts_with("23") || (state == "HY000" && native == kSqliteConstraint);
}

bool Error::IsConnectionLost() const {
    // Class 08 is the standard's; 57P is a PostgreSQL server saying that it shuts down.
    return state.starts_with("08") || state.starts_with("57P");
}

}  // namespace quorvane::odbc
