#pragma once

#include <sys/types.h>

#include <string>

#include "platform/odbc/data_source.h"
#include "tests/support/scratch.h"

namespace quorvane::test {

// A PostgreSQL server of this test's own, reached only through a Unix socket in its scratch folder.
class PostgresServer {
public:
    static constexpr char kDriver[] = "PostgreSQL ANSI";

    PostgresServer();
    ~PostgresServer();

    // Returns once the server accepts connections.
    void Start();
    void Stop();

    // What a data source needs to reach one of the server's databases.
    odbc::Settings SettingsFor(const std::string& database) const;

private:
    ScratchDir dir_;
    pid_t server_ = 0;
};

}  // namespace quorvane::test
