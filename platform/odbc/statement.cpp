#include "platform/odbc/statement.h"

namespace quorvane::odbc {
namespace {

// Room for our widest column in UTF-8, many times over.
constexpr size_t kCellSize = 1024;

constexpr uint8_t kFirstNonAscii = 0x80;
constexpr uint8_t kLeadMark = 0xC0;
constexpr uint8_t kLastLatin1Lead = 0xC3;
constexpr uint8_t kTrailMark = 0x80;
constexpr uint8_t kTrailMask = 0x3F;
constexpr int kTrailBits = 6;

std::string Latin1ToUtf8(std::string_view text) {
    std::string utf8;
    for (const uint8_t letter : text) {
        if (letter >= kFirstNonAscii) utf8 += static_cast<char>(kLeadMark | letter >> kTrailBits);
        utf8 += static_cast<char>(letter < kFirstNonAscii ? letter : kTrailMark | (letter & kTrailMask));
    }
    return utf8;
}

// A letter that Latin-1 lacks becomes a question mark.
std::string Utf8ToLatin1(std::string_view utf8) {
    std::string text;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const uint8_t byte = utf8[i];
        if (byte < kFirstNonAscii) {
            text += utf8[i];
        } else if (byte > kLastLatin1Lead) {
            text += '?';
        } else if (byte >= kLeadMark && i + 1 < utf8.size()) {
            text += static_cast<char>(byte << kTrailBits | (utf8[++i] & kTrailMask));
        }
    }
    return text;
}

struct Binding {
    SQLSMALLINT c_type;
    SQLSMALLINT sql_type;
    SQLPOINTER data;
    SQLULEN width = 0;
};

Binding BindingOf(int16_t& number) {
    return {SQL_C_SSHORT, SQL_SMALLINT, &number};
}
Binding BindingOf(int32_t& number) {
    return {SQL_C_SLONG, SQL_INTEGER, &number};
}
Binding BindingOf(int64_t& number) {
    return {SQL_C_SBIGINT, SQL_BIGINT, &number};
}
Binding BindingOf(std::string& text) {
    text = Latin1ToUtf8(text);
    return {SQL_C_CHAR, SQL_VARCHAR, text.data(), text.size() + 1};
}

// The driver reads `values` when the statement is executed.
bool Bind(const Handle& statement, std::vector<Value>& values) {
    SQLUSMALLINT position = 0;
    for (Value& value : values) {
        const Binding binding = std::visit([](auto& held) { return BindingOf(held); }, value);
        if (!SQL_SUCCEEDED(SQLBindParameter(statement.Get(), ++position, SQL_PARAM_INPUT, binding.c_type,
                                            binding.sql_type, binding.width, 0, binding.data,
                                            static_cast<SQLLEN>(binding.width), nullptr)))
            return false;
    }
    return true;
}

std::optional<Row> ReadRow(const Handle& statement, SQLSMALLINT columns) {
    std::vector<std::optional<std::string>> cells;
    for (SQLSMALLINT column = 1; column <= columns; ++column) {
        char cell[kCellSize];
        cell[0] = '\0';
        SQLLEN length = 0;
        if (!SQL_SUCCEEDED(SQLGetData(statement.Get(), column, SQL_C_CHAR, cell, sizeof cell, &length)))
            return std::nullopt;
        cells.push_back(length == SQL_NULL_DATA ? std::nullopt : std::optional(Utf8ToLatin1(cell)));
    }
    return Row(std::move(cells));
}

Result FetchAll(const Handle& statement, SQLSMALLINT columns) {
    Result result;
    for (SQLRETURN status; (status = SQLFetch(statement.Get())) != SQL_NO_DATA;) {
        std::optional<Row> row = SQL_SUCCEEDED(status) ? ReadRow(statement, columns) : std::nullopt;
        if (!row) return {statement.LastError()};
        result.rows.push_back(std::move(*row));
    }
    return result;
}

}  // namespace

Result RunStatement(const Handle& connection, const Query& query) {
    std::vector<Value> values = query.parameters;
    const Handle statement(SQL_HANDLE_STMT, connection);
    if (statement.Get() == SQL_NULL_HANDLE) return {connection.LastError()};
    if (!Bind(statement, values)) return {statement.LastError()};

    const SQLRETURN status = SQLExecDirect(statement.Get(), SqlText(query.text), SQL_NTS);
    if (status == SQL_NO_DATA) return {};  // an update or a delete that met no row
    if (!SQL_SUCCEEDED(status)) return {statement.LastError()};

    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement.Get(), &columns);
    if (columns > 0) return FetchAll(statement, columns);
    SQLLEN changed = 0;
    SQLRowCount(statement.Get(), &changed);
    return {.changed = changed};
}

}  // namespace quorvane::odbc
