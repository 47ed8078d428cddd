#include "console/logs/database/name_tables.h"

#include <arpa/inet.h>

#include <algorithm>

#include "console/logs/database/schema.h"

namespace quorvane::console {
namespace {

using odbc::Integer;
using odbc::Query;
using odbc::SmallInt;
using odbc::VarChar;

odbc::Value AddressKey(uint32_t address) {
    return Integer(htonl(address));
}
odbc::Value PortKey(uint16_t port) {
    return SmallInt(htons(port));
}

Query WhereHost(uint32_t address, uint16_t agent_id) {
    return {" WHERE IPADDR = ? AND AGENTID = ?", {Integer(address), SmallInt(agent_id)}};
}

}  // namespace

void NameTables::InsertNetName(uint32_t address, std::string name) const {
    std::ranges::replace(name, '\'', ' ');
    connection_.Run({"INSERT INTO netnames (NETADDR, NETNAME, COUNT1) VALUES (?, ?, 1)",
                     {AddressKey(address), VarChar(name, kHostNameWidth)}},
                    OnError::Silent);
}

bool NameTables::UpdateNetName(uint32_t address, const std::string& name) const {
    const Query update{"UPDATE netnames SET NETNAME = ? WHERE NETADDR = ?",
                       {VarChar(name, kHostNameWidth), AddressKey(address)}};
    return connection_.Run(update, OnError::Show).changed > 0;
}

std::optional<std::string> NameTables::LookupNetName(uint32_t address) const {
    return LookupText({"SELECT NETNAME FROM netnames WHERE NETADDR = ?", {AddressKey(address)}});
}

void NameTables::InsertServiceName(uint16_t port, const std::string& name) const {
    // The console and the browser may meet a port at the same moment; the loser has nothing to complain of.
    connection_.Run(
        {"INSERT INTO srvname (PORT, SERVICE) VALUES (?, ?)", {PortKey(port), VarChar(name, kServiceNameWidth)}},
        OnError::ShowUnlessDuplicate);
}

std::optional<std::string> NameTables::LookupServiceName(uint16_t port) const {
    return LookupText({"SELECT SERVICE FROM srvname WHERE PORT = ?", {PortKey(port)}});
}

bool NameTables::InsertHost(uint32_t address, uint16_t agent_id, const HostNames& names) const {
    const Query insert{"INSERT INTO hosts (IPADDR, AGENTID, IPNAME, LOGNAME) VALUES (?, ?, ?, ?)",
                       {Integer(address), SmallInt(agent_id), VarChar(names.ip_name, kHostNameWidth),
                        VarChar(names.log_on_name, kLogOnNameWidth)}};
    return connection_.Run(insert, OnError::ShowUnlessDuplicate).Ok();
}

void NameTables::UpdateHostNames(uint32_t address, uint16_t agent_id, const HostNames& names) const {
    const Query update{"UPDATE hosts SET IPNAME = ?, LOGNAME = ?",
                       {VarChar(names.ip_name, kHostNameWidth), VarChar(names.log_on_name, kLogOnNameWidth)}};
    connection_.Run(update + WhereHost(address, agent_id), OnError::Show);
}

std::optional<HostNames> NameTables::LookupHostNames(uint32_t address, uint16_t agent_id) const {
    const odbc::Result found =
        connection_.Run(Query{"SELECT IPNAME, LOGNAME FROM hosts"} + WhereHost(address, agent_id), OnError::Silent);
    if (found.rows.empty()) return std::nullopt;
    return HostNames{found.rows.front().Text(0), found.rows.front().Text(1)};
}

std::vector<uint32_t> NameTables::SelectHosts(uint16_t agent_id) const {
    const odbc::Result found =
        connection_.Run({"SELECT IPADDR FROM hosts WHERE AGENTID = ?", {SmallInt(agent_id)}}, OnError::Silent);
    std::vector<uint32_t> addresses;
    for (const odbc::Row& row : found.rows) addresses.push_back(row.U32(0));
    return addresses;
}

void NameTables::DeleteHostRow(uint32_t address, uint16_t agent_id) const {
    connection_.Run(Query{"DELETE FROM hosts"} + WhereHost(address, agent_id), OnError::Show);
}

std::optional<std::string> NameTables::LookupText(const Query& query) const {
    const odbc::Result found = connection_.Run(query, OnError::Silent);
    return found.rows.empty() ? std::nullopt : std::optional(found.rows.front().Text(0));
}

}  // namespace quorvane::console
