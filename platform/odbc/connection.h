#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/odbc/query.h"

namespace quorvane::odbc {

// An empty user stands for the one that the data source names.
struct Login {
    std::string user;
    std::string password;
};

// A connection to a database, for one thread at a time. Every statement commits itself and none outlives its call,
// so an idle connection is in no other process's way and can always be closed.
class Connection {
public:
    Connection();
    ~Connection();

    // Both give the error, if there is one.
    [[nodiscard]] std::optional<Error> Open(const std::string& data_source, const Login& login = {});
    // Opens or creates a SQLite file that no data source names.
    [[nodiscard]] std::optional<Error> OpenFile(const std::filesystem::path& file);
    void Close();

    bool IsOpen() const { return session_ != nullptr; }
    bool IsSqlite() const;

    // The whole result is read into memory: ask for a page of a large table, not for all of it.
    Result Execute(const Query& query);

private:
    struct Session;
    std::optional<Error> Adopt(std::unique_ptr<Session> session, bool connected);

    std::unique_ptr<Session> session_;
};

}  // namespace quorvane::odbc
