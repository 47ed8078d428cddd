#include "tests/support/database/test_databases.h"

#include <fstream>
#include <stdexcept>

#include "console/logs/database/schema.h"

namespace quorvane::test {

TestDatabases::TestDatabases(Engine engine) {
    if (engine == Engine::Postgres) server_.emplace();
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directory(Folder());
    for (const console::DatabaseSchema* schema : {&console::kLogDatabaseSchema, &console::kStatisticsDatabaseSchema}) {
        if (!server_) std::ofstream{Folder() / schema->file};
        const bool added = server_ ? odbc::AddDataSource(schema->data_source, PostgresServer::kDriver,
                                                         server_->SettingsFor("postgres"))
                                   : odbc::AddFileDataSource(schema->data_source, Folder() / schema->file);
        if (!added) throw std::runtime_error("cannot add the data source; did a PostgreSQL test share this process?");
        odbc::Connection connection;
        std::optional<odbc::Error> error = connection.Open(schema->data_source);
        if (!error) error = console::CreateTables(connection, *schema);
        if (error) throw std::runtime_error(error->message);
    }
}

const std::filesystem::path& TestDatabases::Folder() {
    static const ScratchDir folder;
    return folder.Path();
}

std::string EngineName(const testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

}  // namespace quorvane::test
