#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/logs/database/database_lock.h"
#include "platform/odbc/connection.h"

namespace quorvane::console {

// Gets the errors that are for the user to see: on the thread whose statement failed, after the lock is released.
using DatabaseErrorSink = std::function<void(const odbc::Error&)>;

// What becomes of a statement's error besides being returned.
enum class OnError { Show, ShowUnlessDuplicate, Silent };

// A program's connection to one data source, for any thread. If it cannot be opened it stays unconnected for the
// whole run, and every statement on it fails at once and in silence.
class CODBCConnection {
public:
    struct Options {
        DatabaseErrorSink show_error;
        // Connections that are given the same lock never run statements at the same time.
        std::shared_ptr<DatabaseLock> lock = std::make_shared<DatabaseLock>();
        bool show_open_error = true;
        // For a program that writes unasked: after one error, no other is shown until a write has succeeded.
        bool one_error_per_outage = true;
    };

    CODBCConnection(std::string data_source, Options options);

    bool IsConnected() const { return connected_; }
    bool IsSqlite() const { return is_sqlite_; }

    // Runs one statement under the lock.
    odbc::Result Run(const odbc::Query& query, OnError on_error);
    // Runs several under one hold of the lock. `statements` must use only the connection that it is given.
    odbc::Result RunTogether(const std::function<odbc::Result(odbc::Connection&)>& statements, OnError on_error);

    // Disconnects so that the database's file can be moved, and holds the lock until Resume: no event loop may run
    // on this thread in between. Both do nothing when unconnected; a Resume that fails leaves it so.
    void Suspend();
    void Resume();

private:
    bool IsWorthShowing(const odbc::Result& result, OnError on_error);
    void Show(odbc::Error error) const;

    const std::string data_source_;
    const Options options_;
    const std::optional<std::filesystem::path> file_;
    std::atomic<bool> connected_ = false;
    bool is_sqlite_ = false;
    // Under the lock:
    odbc::Connection connection_;
    bool outage_shown_ = false;
};

}  // namespace quorvane::console
