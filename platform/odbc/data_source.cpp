#include "platform/odbc/data_source.h"

#include <algorithm>
#include <climits>

#include <odbcinst.h>

#include "platform/odbc/connection.h"
#include "platform/odbc/handle.h"

namespace quorvane::odbc {
namespace {

// The installer's name for the list of data sources, wherever that lies.
constexpr char kDataSourceList[] = "odbc.ini";
constexpr char kFileKey[] = "Database";
constexpr size_t kMaxDriverName = 255;

// Without this the installer falls back on the machine's list when the user has none yet.
class UserListOnly {
public:
    UserListOnly() { SQLSetConfigMode(ODBC_USER_DSN); }
    ~UserListOnly() { SQLSetConfigMode(ODBC_BOTH_DSN); }
};

bool WriteSetting(const std::string& name, const std::string& key, const std::string& value) {
    // A line break would begin a setting of its own.
    if (value.find_first_of("\r\n") != std::string::npos) return false;
    const UserListOnly mode;
    return SQLWritePrivateProfileString(name.c_str(), key.c_str(), value.c_str(), kDataSourceList);
}

bool WriteDriver(const std::string& name, const std::string& driver) {
    const UserListOnly mode;
    return SQLWriteDSNToIni(name.c_str(), driver.c_str());
}

}  // namespace

std::vector<std::string> ListDrivers() {
    const Handle environment;
    std::vector<std::string> drivers;
    SQLCHAR name[kMaxDriverName + 1];
    SQLSMALLINT length = 0;
    for (SQLUSMALLINT which = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(SQLDrivers(environment.Get(), which, name, sizeof name, &length, nullptr, 0, nullptr));
         which = SQL_FETCH_NEXT)
        drivers.emplace_back(reinterpret_cast<const char*>(name));
    return drivers;
}

bool AddDataSource(const std::string& name, const std::string& driver, const Settings& settings) {
    const auto write = [&](const auto& setting) { return WriteSetting(name, setting.first, setting.second); };
    if (WriteDriver(name, driver) && std::ranges::all_of(settings, write)) return true;
    RemoveDataSource(name);
    return false;
}

bool AddFileDataSource(const std::string& name, const std::filesystem::path& file) {
    // With a write-ahead log a reader and a writer in two processes never wait for each other.
    const Settings settings = {
        {kFileKey, std::filesystem::absolute(file)}, {"JournalMode", "WAL"}, {"Timeout", "5000"}};
    // Connecting creates the file. From then on a missing file is an error, not a new database without tables.
    if (AddDataSource(name, kSqliteDriver, settings) && !Connection().Open(name) && WriteSetting(name, "NoCreat", "1"))
        return true;
    RemoveDataSource(name);
    return false;
}

void RemoveDataSource(const std::string& name) {
    const UserListOnly mode;
    SQLRemoveDSNFromIni(name.c_str());
}

std::string DataSourceSetting(const std::string& name, const std::string& key) {
    char value[PATH_MAX] = {};
    SQLGetPrivateProfileString(name.c_str(), key.c_str(), "", value, sizeof value, kDataSourceList);
    return value;
}

std::optional<std::filesystem::path> DataSourceFile(const std::string& name) {
    const std::string file = DataSourceSetting(name, kFileKey);
    if (file.empty() || DataSourceSetting(name, "Driver") != kSqliteDriver) return std::nullopt;
    return file;
}

}  // namespace quorvane::odbc
