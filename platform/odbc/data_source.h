#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The user's data sources: the file that ODBCINI names, else ~/.odbc.ini.
namespace quorvane::odbc {

inline constexpr char kSqliteDriver[] = "SQLite3";

using Settings = std::vector<std::pair<std::string, std::string>>;

// The installed drivers, in the driver manager's order.
std::vector<std::string> ListDrivers();

// Takes the place of any data source of that name.
[[nodiscard]] bool AddDataSource(const std::string& name, const std::string& driver, const Settings& settings);
// Adds a data source for a SQLite file, and creates the file unless it exists.
[[nodiscard]] bool AddFileDataSource(const std::string& name, const std::filesystem::path& file);
void RemoveDataSource(const std::string& name);

// Empty when the data source or the setting does not exist.
std::string DataSourceSetting(const std::string& name, const std::string& key);
// The file behind a SQLite data source; none for a database on a server.
std::optional<std::filesystem::path> DataSourceFile(const std::string& name);

}  // namespace quorvane::odbc
