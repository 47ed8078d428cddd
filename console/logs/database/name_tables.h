#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/logs/database/odbc_connection.h"

namespace quorvane::console {

struct HostNames {
    std::string ip_name;
    std::string log_on_name;

    bool operator==(const HostNames&) const = default;
};

// The names that the alerts-and-logs database keeps for addresses and ports. Arguments are in host order, however
// the table is keyed. Texts are cut to their column. A lookup that fails reads as a name that is not there.
class NameTables {
public:
    explicit NameTables(CODBCConnection& connection) : connection_(connection) {}

    // netnames: what reverse lookups have found. An address that is there already keeps its name.
    void InsertNetName(uint32_t address, std::string name) const;
    bool UpdateNetName(uint32_t address, const std::string& name) const;
    std::optional<std::string> LookupNetName(uint32_t address) const;

    // srvname: what the system's service database calls a port.
    void InsertServiceName(uint16_t port, const std::string& name) const;
    std::optional<std::string> LookupServiceName(uint16_t port) const;

    // hosts: the hosts noted behind an agent, by its object id. Inserting one twice fails without a message.
    bool InsertHost(uint32_t address, uint16_t agent_id, const HostNames& names = {}) const;
    void UpdateHostNames(uint32_t address, uint16_t agent_id, const HostNames& names) const;
    std::optional<HostNames> LookupHostNames(uint32_t address, uint16_t agent_id) const;
    std::vector<uint32_t> SelectHosts(uint16_t agent_id) const;
    void DeleteHostRow(uint32_t address, uint16_t agent_id) const;

private:
    std::optional<std::string> LookupText(const odbc::Query& query) const;

    CODBCConnection& connection_;
};

}  // namespace quorvane::console
