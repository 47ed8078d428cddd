#include "console/logs/database/schema.h"

#include <string>
#include <vector>

#include <fmt/format.h>

namespace quorvane::console {
namespace {

// A record that several consoles receive from one agent is stored once: by the agent's own number and time for it,
// which no reader needs.
constexpr char kOrigin[] = "AGENTID, AGENTNUM, AGENTTIME";

// Addresses and ports are in host order, except in the keys of netnames and srvname.
constexpr TableSchema kLogTables[] = {
    {"alerts",
     "ID INTEGER, AGENTID VARCHAR(20), ALERTID SMALLINT, ACTION SMALLINT, INTRADDR INTEGER, TARGADDR INTEGER, "
     "INTRPORT SMALLINT, TARGPORT SMALLINT, PROTOCOL SMALLINT, TIMEID INTEGER, FLTRADDR INTEGER, "
     "FLTRNAME VARCHAR(10), PROPNAME VARCHAR(10), AGENTNUM INTEGER, AGENTTIME INTEGER",
     "ID", kOrigin},
    {"logs",
     "ID INTEGER, TIMEID INTEGER, LOGID SMALLINT, INDEX1 SMALLINT, SCRADDR INTEGER, SCRIPRN INTEGER, "
     "SCRPORT SMALLINT, SCRPRTRN SMALLINT, DESTADDR INTEGER, DESTIPRN INTEGER, DESTPORT SMALLINT, "
     "DESTPRTRN SMALLINT, PROTOCOL SMALLINT, ACTION SMALLINT, MISC SMALLINT, MANIPADDR INTEGER, "
     "AGENTID VARCHAR(20), NAMES VARCHAR(10), AGENTNUM INTEGER, AGENTTIME INTEGER",
     "ID", kOrigin},
    {"netnames", "NETADDR INTEGER, NETNAME VARCHAR(50), COUNT1 SMALLINT", "NETADDR"},
    {"srvname", "PORT SMALLINT, SERVICE VARCHAR(20)", "PORT"},
    {"hosts", "IPADDR INTEGER, AGENTID SMALLINT, IPNAME VARCHAR(50), LOGNAME VARCHAR(20)", "IPADDR, AGENTID"},
};

constexpr char kHostInfoColumns[] =
    "AGENTNAME VARCHAR(20), HOSTIP INTEGER, YEAR SMALLINT, MONTH SMALLINT, DAY SMALLINT, BEGHOUR SMALLINT, "
    "BEGMIN SMALLINT, BEGSEC SMALLINT, ENDHOUR SMALLINT, ENDMIN SMALLINT, ENDSEC SMALLINT, TOTALSEND INTEGER, "
    "TOTALRECV INTEGER, SESSIONSTIME INTEGER, INTERTIME INTEGER";
constexpr char kHostInfoKey[] = "AGENTNAME, HOSTIP, YEAR, MONTH, DAY, BEGHOUR, BEGMIN, BEGSEC";
// Existing databases spell the year of the last sighting L_YAER. AGENTPORTS holds the ports of the agent's record,
// which tell apart the connections to which the port rule gives the same ports.
constexpr char kHostDetColumns[] =
    "AGENTNAME VARCHAR(20), SRCIP INTEGER, DESTIP INTEGER, PROTOCOL SMALLINT, SRCPORT SMALLINT, DESTPORT SMALLINT, "
    "BYTESSENT INTEGER, BYTESRECV INTEGER, EST_YEAR SMALLINT, EST_MON SMALLINT, EST_DAY SMALLINT, "
    "EST_HOUR SMALLINT, EST_MIN SMALLINT, EST_SEC SMALLINT, L_YAER SMALLINT, L_MON SMALLINT, L_DAY SMALLINT, "
    "L_HOUR SMALLINT, L_MIN SMALLINT, L_SEC SMALLINT, AGENTPORTS INTEGER";
constexpr char kHostDetKey[] =
    "AGENTNAME, SRCIP, DESTIP, PROTOCOL, AGENTPORTS, EST_YEAR, EST_MON, EST_DAY, EST_HOUR, EST_MIN, EST_SEC";

// The _taken tables hold, as the agent had counted them, the entries that a backup took and that the agent may send
// again: a later collection stores only what came after. No report reads them.
constexpr TableSchema kStatisticsTables[] = {
    {"hostinfo", kHostInfoColumns, kHostInfoKey},
    {"hostdet", kHostDetColumns, kHostDetKey},
    {"hostinfo_taken", kHostInfoColumns, kHostInfoKey},
    {"hostdet_taken", kHostDetColumns, kHostDetKey},
};

}  // namespace

constinit const DatabaseSchema kLogDatabaseSchema = {"Alerts and logs data base", "traps.mdb", kLogTables};
constinit const DatabaseSchema kStatisticsDatabaseSchema = {"Statistics database", "statist.mdb", kStatisticsTables};

std::optional<odbc::Error> CreateTables(odbc::Connection& connection, const DatabaseSchema& schema) {
    for (const TableSchema& table : schema.tables) {
        // A table takes its index with it. The two share a name space, so they cannot bear the same name.
        std::vector<std::string> steps = {
            fmt::format("DROP TABLE IF EXISTS {}", table.name),
            fmt::format("CREATE TABLE {} ({})", table.name, table.columns),
            fmt::format("CREATE UNIQUE INDEX {0}_ix ON {0} ({1})", table.name, table.key),
        };
        if (table.origin)
            steps.push_back(fmt::format("CREATE UNIQUE INDEX {0}_origin ON {0} ({1})", table.name, table.origin));
        for (const std::string& step : steps)
            if (const odbc::Result result = connection.Execute({step}); !result.Ok()) return result.error;
    }
    return std::nullopt;
}

}  // namespace quorvane::console
