#include "console/logs/database/odbc_connection.h"

#include <utility>

#include "platform/odbc/data_source.h"

namespace quorvane::console {

CODBCConnection::CODBCConnection(std::string data_source, Options options)
    : data_source_(std::move(data_source)), options_(std::move(options)), file_(odbc::DataSourceFile(data_source_)) {
    const std::optional<odbc::Error> error = connection_.Open(data_source_);
    connected_ = !error;
    is_sqlite_ = connection_.IsSqlite();
    if (error && options_.show_open_error) Show(*error);
}

odbc::Result CODBCConnection::Run(const odbc::Query& query, OnError on_error) {
    return RunTogether([&](odbc::Connection& connection) { return connection.Execute(query); }, on_error);
}

odbc::Result CODBCConnection::RunTogether(const std::function<odbc::Result(odbc::Connection&)>& statements,
                                          OnError on_error) {
    std::unique_lock hold(*options_.lock);
    odbc::Result result;
    // SQLite would go on writing into a deleted file, and report success.
    if (std::error_code ignored; file_ && !std::filesystem::exists(*file_, ignored)) connection_.Close();
    // A file or a server that went away may be back by now.
    if (connected_ && !connection_.IsOpen()) result.error = connection_.Open(data_source_);
    if (result.Ok()) result = statements(connection_);
    if (result.error && result.error->IsConnectionLost()) connection_.Close();
    const bool show = IsWorthShowing(result, on_error);
    hold.unlock();

    if (show) Show(*result.error);
    return result;
}

bool CODBCConnection::IsWorthShowing(const odbc::Result& result, OnError on_error) {
    // Reading goes on while another process locks the database, and the name caches may take writes while a table of
    // records does not. Only a write that matters proves that the outage is over.
    if (result.changed > 0 && on_error == OnError::Show) outage_shown_ = false;
    if (result.Ok() || !connected_ || on_error == OnError::Silent) return false;
    if (on_error == OnError::ShowUnlessDuplicate && result.error->IsDuplicate()) return false;
    return !options_.one_error_per_outage || !std::exchange(outage_shown_, true);
}

void CODBCConnection::Show(odbc::Error error) const {
    // A driver's "connect failed" does not say to what.
    error.message += "\n\nData source: " + data_source_;
    if (options_.show_error) options_.show_error(error);
}

void CODBCConnection::Suspend() {
    if (!connected_) return;
    options_.lock->lock();
    connection_.Close();
}

void CODBCConnection::Resume() {
    if (!connected_) return;
    connected_ = !connection_.Open(data_source_);
    options_.lock->unlock();
}

}  // namespace quorvane::console
