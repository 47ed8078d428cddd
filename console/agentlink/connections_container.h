#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <QObject>

#include "console/logs/database/name_tables.h"
#include "console/shell/name_resolver.h"
#include "console/shell/object_type.h"
#include "platform/clock.h"
#include "protocol/connection_messages.h"

namespace quorvane::console {

// What tells one connection from the others: host, peer, protocol and the ports that say something.
using ConnectionKey = std::tuple<uint32_t, uint32_t, uint16_t, uint16_t, uint16_t>;
ConnectionKey KeyOf(const ConnectionEnds& ends);

struct ConnectionEntry {
    ConnectionRecord record;  // address A is the host that it is filed under
    uint32_t bytes_at_refresh = 0;
    double bandwidth = 0;  // percent of the agent's line
    bool seen = true;      // by the reply that is being read
};

// A host that has live connections, or once had, or that the administrator noted.
struct CConnectedHost {
    uint32_t address = 0;
    std::string name;
    double bandwidth = 0;
    std::vector<ConnectionEntry> connections;

    uint64_t Sent() const;
    uint64_t Received() const;
};

// The hosts behind one agent with their live connections. The hosts are kept in the database from run to run.
class CRealTimeConnectionsContainer : public QObject {
    Q_OBJECT

public:
    // Well beyond what an agent holds, so only a list that never ends is cut short.
    static constexpr size_t kMaxConnections = 1 << 17;
    static constexpr size_t kMaxHosts = 1 << 16;

    CRealTimeConnectionsContainer(ObjectId agent, const NameTables& names, NameResolver& resolver, const Clock& clock);

    // In the order in which they were added.
    const std::vector<CConnectedHost>& Hosts() const { return hosts_; }
    const CConnectedHost* FindHost(uint32_t address) const;
    size_t ActiveHostCount() const;
    size_t ConnectionCount() const;
    double Bandwidth() const { return bandwidth_; }

    // An agent lists its connections in a series of replies. The line's capacity is in kilobits a second.
    void OnConnectionsReply(const ConnectionsPart& part);
    void OnLastConnectionsReply(const ConnectionsPart& part, uint16_t max_bandwidth);
    void DeleteAllConnections();

    // False if the host is noted already, or the database did not take it.
    bool NoteHost(uint32_t address, const std::string& logical_name);
    void RemoveHost(uint32_t address);
    void DeleteAllHosts();

    HostNames NamesOf(uint32_t address) const;
    void SetNames(uint32_t address, const HostNames& names);

    // What the name service calls an address. One not yet known is given dotted and looked up; NameResolved follows.
    std::string NetName(uint32_t address);

signals:
    // Anything but the name that a lookup has found.
    void Changed();
    // After Changed, when a whole series has been read.
    void Refreshed();
    void NameResolved(uint32_t address);

private:
    void LoadHosts();
    CConnectedHost* HostAt(uint32_t address);
    CConnectedHost& AddHost(uint32_t address);
    void UpdateName(CConnectedHost& host);
    void OnNameResolved(uint32_t address);
    void ClearSeenFlags();
    void AddConnection(ConnectionRecord record);
    void UpdateConnection(const ConnectionRecord& record);
    void RemoveUnseen();
    void RebuildPlaces();
    void UpdateBandwidth(uint16_t max_bandwidth);

    const ObjectId agent_;
    const NameTables& names_;
    NameResolver& resolver_;
    const Clock& clock_;
    std::vector<CConnectedHost> hosts_;
    std::map<uint32_t, size_t> places_;             // in hosts_, by address
    std::map<ConnectionKey, size_t> entry_places_;  // in the connections of its host
    std::set<uint32_t> asked_;                      // the addresses whose names were requested
    std::optional<Milliseconds> last_refresh_;
    double bandwidth_ = 0;
};

}  // namespace quorvane::console
