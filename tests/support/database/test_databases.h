#pragma once

#include <optional>

#include <gtest/gtest.h>

#include "tests/support/database/postgres_server.h"

namespace quorvane::test {

enum class Engine { Sqlite, Postgres };

// Both data sources with their empty tables, in the test's own ODBCINI. PostgreSQL costs a second or two.
//
// The driver manager remembers a data source for 20 seconds, whatever is written meanwhile. So the SQLite tests of one
// process all use the same folder, and a PostgreSQL test needs a process of its own, which ctest gives it.
class TestDatabases {
public:
    explicit TestDatabases(Engine engine = Engine::Sqlite);

    // Where the SQLite files lie.
    static const std::filesystem::path& Folder();
    PostgresServer& Server() { return server_.value(); }

private:
    std::optional<PostgresServer> server_;
};

// Base of a suite whose tests (TEST_P) run on both engines; instantiate it with QUORVANE_ON_BOTH_ENGINES.
class DatabaseTest : public testing::TestWithParam<Engine> {
protected:
    TestDatabases databases_{GetParam()};
};

std::string EngineName(const testing::TestParamInfo<Engine>& info);

#define QUORVANE_ON_BOTH_ENGINES(suite)                                                                             \
    INSTANTIATE_TEST_SUITE_P(On, suite,                                                                             \
                             testing::Values(::quorvane::test::Engine::Sqlite, ::quorvane::test::Engine::Postgres), \
                             ::quorvane::test::EngineName)

}  // namespace quorvane::test
