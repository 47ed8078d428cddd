#include "tests/support/database/test_databases.h"

#include <stdexcept>

#include "console/logs/database/schema.h"

namespace quorvane::test {

TestDatabases::TestDatabases(Engine engine) {
    if (engine == Engine::Postgres) server_.emplace();
    for (const console::DatabaseSchema* schema : {&console::kLogDatabaseSchema, &console::kStatisticsDatabaseSchema}) {
        const bool added =
            server_ ? odbc::AddDataSource(schema->data_source, PostgresServer::kDriver, server_->SettingsFor("postgres"))
                    : odbc::AddFileDataSource(schema->data_source, folder_ / schema->file);
        if (!added) throw std::runtime_error("cannot add the data source");
        odbc::Connection connection;
        std::optional<odbc::Error> error = connection.Open(schema->data_source);
        if (!error) error = console::CreateTables(connection, *schema);
        if (error) throw std::runtime_error(error->message);
    }
}

std::string EngineName(const testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

}  // namespace quorvane::test
