#include "platform/odbc/handle.h"

namespace quorvane::odbc {

Handle::Handle() : type_(SQL_HANDLE_ENV) {
    SQLAllocHandle(type_, SQL_NULL_HANDLE, &handle_);
    SQLSetEnvAttr(handle_, SQL_ATTR_ODBC_VERSION, SqlAttribute(SQL_OV_ODBC3), 0);
}

Handle::Handle(SQLSMALLINT type, const Handle& parent) : type_(type) {
    SQLAllocHandle(type_, parent.Get(), &handle_);
}

Handle::~Handle() {
    if (handle_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, handle_);
}

Error Handle::LastError() const {
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLCHAR message[SQL_MAX_MESSAGE_LENGTH] = {};
    SQLINTEGER native = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRec(type_, handle_, 1, state, &native, message, sizeof message, nullptr)))
        return {"HY000", "The ODBC driver gave no reason for its failure."};
    return {reinterpret_cast<const char*>(state), reinterpret_cast<const char*>(message), native};
}

}  // namespace quorvane::odbc
