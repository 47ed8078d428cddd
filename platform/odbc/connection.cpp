#include "platform/odbc/connection.h"

#include <fmt/format.h>

#include "platform/odbc/data_source.h"
#include "platform/odbc/handle.h"
#include "platform/odbc/statement.h"

namespace quorvane::odbc {
namespace {

constexpr uintptr_t kLoginTimeoutSeconds = 15;

}  // namespace

struct Connection::Session {
    Session() { SQLSetConnectAttr(connection.Get(), SQL_ATTR_LOGIN_TIMEOUT, SqlAttribute(kLoginTimeoutSeconds), 0); }
    ~Session() { SQLDisconnect(connection.Get()); }

    Handle environment;
    Handle connection{SQL_HANDLE_DBC, environment};
};

Connection::Connection() = default;
Connection::~Connection() = default;

std::optional<Error> Connection::Open(const std::string& data_source, const Login& login) {
    auto session = std::make_unique<Session>();
    const SQLRETURN status = SQLConnect(session->connection.Get(), SqlText(data_source), SQL_NTS, SqlText(login.user),
                                        SQL_NTS, SqlText(login.password), SQL_NTS);
    return Adopt(std::move(session), SQL_SUCCEEDED(status));
}

std::optional<Error> Connection::OpenFile(const std::filesystem::path& file) {
    // The driver knows no quoting: a semicolon would end the name and begin an attribute.
    if (file.native().find(';') != std::string::npos)
        return Error{"HY024", "The name of a database file cannot hold a semicolon."};
    auto session = std::make_unique<Session>();
    const std::string attributes = fmt::format("Driver={};Database={}", kSqliteDriver, file.native());
    const SQLRETURN status = SQLDriverConnect(session->connection.Get(), nullptr, SqlText(attributes), SQL_NTS, nullptr,
                                              0, nullptr, SQL_DRIVER_NOPROMPT);
    return Adopt(std::move(session), SQL_SUCCEEDED(status));
}

std::optional<Error> Connection::Adopt(std::unique_ptr<Session> session, bool connected) {
    Close();
    if (!connected) return session->connection.LastError();
    session_ = std::move(session);
    return std::nullopt;
}

void Connection::Close() {
    session_.reset();
}

bool Connection::IsSqlite() const {
    char product[SQL_MAX_DSN_LENGTH] = {};
    if (session_) SQLGetInfo(session_->connection.Get(), SQL_DBMS_NAME, product, sizeof product, nullptr);
    return std::string_view(product) == "SQLite";
}

Result Connection::Execute(const Query& query) {
    if (!session_) return {Error{"08003", "The database is not connected."}};
    return RunStatement(session_->connection, query);
}

}  // namespace quorvane::odbc
