#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorvane::odbc {

// A parameter of a statement. Texts are Latin-1 here and UTF-8 in the database.
using Value = std::variant<int16_t, int32_t, int64_t, std::string>;

// SQL has signed columns only; unsigned numbers go into them bit for bit.
inline Value SmallInt(uint16_t number) {
    return static_cast<int16_t>(number);
}
inline Value Integer(uint32_t number) {
    return static_cast<int32_t>(number);
}
// Not every database enforces the width of a column, and those that do refuse the whole row.
inline Value VarChar(std::string_view text, size_t width) {
    return std::string(text.substr(0, width));
}

// The text of a statement and a value for each "?" in it. Values never become part of the text.
struct Query {
    std::string text;
    std::vector<Value> parameters;

    Query& operator+=(const Query& more);
    friend Query operator+(Query query, const Query& more) { return query += more; }
};

// "?, ?, ?" with these values.
Query ValueList(std::vector<Value> values);

// The terms with `separator` between them.
Query Join(const std::vector<Query>& terms, std::string_view separator);

// " WHERE a AND b", or nothing for no terms.
Query Where(const std::vector<Query>& terms);

// One row of a result. Columns count from 0; NULL reads as 0 or as an empty text.
class Row {
public:
    explicit Row(std::vector<std::optional<std::string>> cells) : cells_(std::move(cells)) {}

    bool IsNull(size_t column) const { return !cells_.at(column); }
    std::string Text(size_t column) const { return cells_.at(column).value_or(""); }
    int64_t Number(size_t column) const;
    uint16_t U16(size_t column) const { return static_cast<uint16_t>(Number(column)); }
    uint32_t U32(size_t column) const { return static_cast<uint32_t>(Number(column)); }

private:
    std::vector<std::optional<std::string>> cells_;
};

struct Error {
    std::string state;    // the five characters of the SQLSTATE
    std::string message;  // the driver's words, in UTF-8
    int32_t native = 0;

    // A unique index refused the row.
    bool IsDuplicate() const;
    // The connection is of no more use.
    bool IsConnectionLost() const;
};

struct Result {
    std::optional<Error> error;
    std::vector<Row> rows;
    int64_t changed = 0;  // rows inserted, updated or deleted

    bool Ok() const { return !error; }
    // The first cell, as a count or a maximum gives it; 0 when there is none.
    int64_t Number() const { return rows.empty() ? 0 : rows.front().Number(0); }
};

}  // namespace quorvane::odbc
