#pragma once

#include <string>

#include <sql.h>
#include <sqlext.h>

#include "platform/odbc/query.h"

namespace quorvane::odbc {

// Owns an environment, connection or statement handle. For this folder's own use.
class Handle {
public:
    // A new environment, which speaks ODBC 3.
    Handle();
    Handle(SQLSMALLINT type, const Handle& parent);
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle();

    SQLHANDLE Get() const { return handle_; }
    // Why the last call on this handle failed.
    Error LastError() const;

private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// ODBC takes texts as unsigned and not const, also those that it only reads.
inline SQLCHAR* SqlText(const std::string& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// A numeric attribute travels in a pointer.
inline SQLPOINTER SqlAttribute(uintptr_t number) {
    return reinterpret_cast<SQLPOINTER>(number);  // NOLINT(performance-no-int-to-ptr): ODBC's own convention
}

}  // namespace quorvane::odbc
