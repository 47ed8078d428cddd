#include "dbtools/dbsetup/database_setup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

#include "platform/text.h"

namespace quorvane::dbtools {
namespace {

using console::DatabaseSchema;

constexpr const DatabaseSchema* kDatabases[] = {&console::kLogDatabaseSchema, &console::kStatisticsDatabaseSchema};

constexpr const char* kInstallerFiles[] = {
    "odbc32.dll", "odbc32gt.dll", "odbccp32.dll", "odbcinst.dll", "odbccr32.dll", "odbcint.dll",
    "da1.cab",    "odbcstf.dll",  "setup.exe",    "odbckey.inf",  "setup.inf",    "setup.ini",
    "deisl1.isu", "deisl2.isu",   "setup.lst",    "data.stf",     "setup.tdf"};

constexpr char kDatabaseNotCreated[] = "Database not created";

// The password is kept out of the command line, which every user of the machine can read.
odbc::Login LoginFor(const std::string& data_source) {
    const char* user = getenv("QUORVANE_DB_USER");
    const char* password = getenv("QUORVANE_DB_PASSWORD");
    const char* default_user = odbc::DataSourceSetting(data_source, "Username").empty() ? "sa" : "";
    return {user ? user : default_user, password ? password : ""};
}

SetupOutcome SetUp(const std::function<bool(const DatabaseSchema&)>& add_data_source, const char* success) {
    for (const DatabaseSchema* database : kDatabases) odbc::RemoveDataSource(database->data_source);
    for (const DatabaseSchema* database : kDatabases)
        if (!add_data_source(*database)) return {.message = kDatabaseNotCreated};

    for (const DatabaseSchema* database : kDatabases) {
        odbc::Connection connection;
        std::optional<odbc::Error> error = connection.Open(database->data_source, LoginFor(database->data_source));
        if (!error) error = console::CreateTables(connection, *database);
        if (error) return {.message = "Tables not created", .cause = error};
    }
    return {.succeeded = true, .message = success};
}

}  // namespace

void DeleteInstallerFiles(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    for (const char* name : kInstallerFiles) unlink((folder / name).c_str());
}

SetupOutcome SetUpInFolder(const std::filesystem::path& folder) {
    // A mistyped folder must not cost the data sources that work.
    if (access((folder / ".").c_str(), W_OK) != 0)
        return {.message = kDatabaseNotCreated,
                .cause = odbc::Error{"HY000", folder.string() + ": " + ErrorText(errno)}};
    const auto add = [&](const DatabaseSchema& database) {
        return odbc::AddFileDataSource(database.data_source, folder / database.file);
    };
    return SetUp(add, "Database was created");
}

SetupOutcome SetUpOnServer(const std::string& driver, const odbc::Settings& settings) {
    const auto add = [&](const DatabaseSchema& database) {
        return odbc::AddDataSource(database.data_source, driver, settings);
    };
    return SetUp(add, "Database has been created");
}

}  // namespace quorvane::dbtools
