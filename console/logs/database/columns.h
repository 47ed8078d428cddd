#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/odbc/query.h"

// A record lists its fields once, in the order of its columns, to either of these: one turns them into a statement's
// values, the other fills them from a row.
namespace quorvane::console {

struct ColumnWriter {
    template <typename... Field>
    void Numbers(const Field&... fields) {
        (values.push_back(sizeof(Field) == sizeof(uint16_t) ? odbc::SmallInt(static_cast<uint16_t>(fields))
                                                            : odbc::Integer(static_cast<uint32_t>(fields))),
         ...);
    }
    void Text(const std::string& field, size_t length) { values.push_back(odbc::VarChar(field, length)); }
    // A text that is read back shorter than it is written.
    void Text(const std::string& field, size_t length, size_t /*read_length*/) { Text(field, length); }

    std::vector<odbc::Value> values;
};

struct ColumnReader {
    template <typename... Field>
    void Numbers(Field&... fields) {
        ((fields = static_cast<Field>(row.U32(column++))), ...);
    }
    void Text(std::string& field, size_t length) { field = row.Text(column++).substr(0, length); }
    void Text(std::string& field, size_t /*length*/, size_t read_length) { Text(field, read_length); }

    const odbc::Row& row;
    size_t column = 0;
};

}  // namespace quorvane::console
