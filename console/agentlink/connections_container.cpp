#include "console/agentlink/connections_container.h"

#include <algorithm>
#include <utility>

#include "platform/address.h"
#include "protocol/ip.h"

namespace quorvane::console {
namespace {

// Turns the bytes moved between two refreshes into a share of the agent's line.
class LineMeter {
public:
    LineMeter(Milliseconds elapsed, uint16_t kilobits_a_second)
        : capacity_(std::chrono::duration<double>(elapsed).count() * kilobits_a_second * kBytesPerKilobit) {}

    // Twice the line's capacity is a counter that started anew rather than traffic: the last reading stays.
    void Read(uint64_t bytes, double& percent) const {
        if (capacity_ <= 0) return;
        const double share = static_cast<double>(bytes) / capacity_;
        if (share < 2) percent = 100 * std::min(share, 1.0);
    }

private:
    static constexpr double kBytesPerKilobit = 1024.0 / 8;
    double capacity_;
};

uint64_t Sum(const std::vector<ConnectionEntry>& connections, uint32_t ConnectionBytes::*direction) {
    uint64_t sum = 0;
    for (const ConnectionEntry& entry : connections) sum += entry.record.bytes.*direction;
    return sum;
}

}  // namespace

ConnectionKey KeyOf(const ConnectionEnds& ends) {
    const bool any_shared = ends.port_a_shared || ends.port_b_shared;
    const auto telling = [&](uint16_t port, bool shared) -> uint16_t {
        return ends.protocol != kProtocolIcmp && (shared || !any_shared) ? port : 0;
    };
    return {ends.address_a, ends.address_b, ends.protocol, telling(ends.port_a, ends.port_a_shared),
            telling(ends.port_b, ends.port_b_shared)};
}

uint64_t CConnectedHost::Sent() const {
    return Sum(connections, &ConnectionBytes::sent);
}

uint64_t CConnectedHost::Received() const {
    return Sum(connections, &ConnectionBytes::received);
}

CRealTimeConnectionsContainer::CRealTimeConnectionsContainer(ObjectId agent, const NameTables& names,
                                                             NameResolver& resolver, const Clock& clock)
    : agent_(agent), names_(names), resolver_(resolver), clock_(clock) {
    LoadHosts();
}

const CConnectedHost* CRealTimeConnectionsContainer::FindHost(uint32_t address) const {
    const auto place = places_.find(address);
    return place == places_.end() ? nullptr : &hosts_[place->second];
}

size_t CRealTimeConnectionsContainer::ActiveHostCount() const {
    return std::ranges::count_if(hosts_, [](const CConnectedHost& host) { return !host.connections.empty(); });
}

size_t CRealTimeConnectionsContainer::ConnectionCount() const {
    return entry_places_.size();
}

void CRealTimeConnectionsContainer::OnConnectionsReply(const ConnectionsPart& part) {
    if (part.number == 1) ClearSeenFlags();
    for (const ConnectionRecord& record : part.records) AddConnection(record);
}

void CRealTimeConnectionsContainer::OnLastConnectionsReply(const ConnectionsPart& part, uint16_t max_bandwidth) {
    OnConnectionsReply(part);
    RemoveUnseen();
    UpdateBandwidth(max_bandwidth);
    emit Changed();
    emit Refreshed();
}

void CRealTimeConnectionsContainer::DeleteAllConnections() {
    for (CConnectedHost& host : hosts_) {
        host.connections.clear();
        host.bandwidth = 0;
    }
    RebuildPlaces();
    bandwidth_ = 0;
    last_refresh_.reset();
    emit Changed();
}

bool CRealTimeConnectionsContainer::NoteHost(uint32_t address, const std::string& logical_name) {
    if (FindHost(address) || !names_.InsertHost(address, agent_, {"", logical_name})) return false;
    AddHost(address);
    emit Changed();
    return true;
}

void CRealTimeConnectionsContainer::RemoveHost(uint32_t address) {
    if (std::erase_if(hosts_, [address](const CConnectedHost& host) { return host.address == address; }) == 0) return;
    RebuildPlaces();
    names_.DeleteHostRow(address, agent_);
    emit Changed();
}

void CRealTimeConnectionsContainer::DeleteAllHosts() {
    for (const CConnectedHost& host : hosts_) names_.DeleteHostRow(host.address, agent_);
    hosts_.clear();
    DeleteAllConnections();
}

HostNames CRealTimeConnectionsContainer::NamesOf(uint32_t address) const {
    HostNames names = names_.LookupHostNames(address, agent_).value_or(HostNames{});
    if (names.ip_name.empty()) names.ip_name = names_.LookupNetName(address).value_or("");
    return names;
}

void CRealTimeConnectionsContainer::SetNames(uint32_t address, const HostNames& names) {
    CConnectedHost* host = HostAt(address);
    if (!host) return;
    names_.UpdateHostNames(address, agent_, names);
    UpdateName(*host);
    // Without a database the name still holds for this run.
    if (!names.log_on_name.empty()) host->name = names.log_on_name;
    emit Changed();
}

std::string CRealTimeConnectionsContainer::NetName(uint32_t address) {
    const std::optional<std::string> name = names_.LookupNetName(address);
    if (!name && asked_.insert(address).second) {
        resolver_.AddResolveRequest(address, this, [this, address](const auto&) { OnNameResolved(address); });
    }
    return name.value_or(hostadtoa(address));
}

void CRealTimeConnectionsContainer::LoadHosts() {
    for (const uint32_t address : names_.SelectHosts(agent_)) {
        if (!FindHost(address)) AddHost(address);
    }
}

CConnectedHost* CRealTimeConnectionsContainer::HostAt(uint32_t address) {
    return const_cast<CConnectedHost*>(FindHost(address));
}

CConnectedHost& CRealTimeConnectionsContainer::AddHost(uint32_t address) {
    places_[address] = hosts_.size();
    CConnectedHost& host = hosts_.emplace_back(CConnectedHost{.address = address});
    UpdateName(host);
    return host;
}

// The administrator's name comes before the name service's.
void CRealTimeConnectionsContainer::UpdateName(CConnectedHost& host) {
    const HostNames noted = names_.LookupHostNames(host.address, agent_).value_or(HostNames{});
    host.name = noted.log_on_name.empty() ? NetName(host.address) : noted.log_on_name;
}

void CRealTimeConnectionsContainer::OnNameResolved(uint32_t address) {
    if (CConnectedHost* host = HostAt(address); host && host->name == hostadtoa(address)) UpdateName(*host);
    emit NameResolved(address);
}

void CRealTimeConnectionsContainer::ClearSeenFlags() {
    for (CConnectedHost& host : hosts_) {
        for (ConnectionEntry& entry : host.connections) entry.seen = false;
    }
}

// A connection is filed under each monitored end. Only the addresses change places: the byte counters follow the
// direction of the gateway's card.
void CRealTimeConnectionsContainer::AddConnection(ConnectionRecord record) {
    if (record.ends.a_monitored || !record.ends.b_monitored) UpdateConnection(record);
    if (record.ends.b_monitored) {
        std::swap(record.ends.address_a, record.ends.address_b);
        UpdateConnection(record);
    }
}

void CRealTimeConnectionsContainer::UpdateConnection(const ConnectionRecord& record) {
    CConnectedHost* host = HostAt(record.ends.address_a);
    if (!host) {
        if (hosts_.size() >= kMaxHosts) return;
        names_.InsertHost(record.ends.address_a, agent_);
        host = &AddHost(record.ends.address_a);
    }
    const ConnectionKey key = KeyOf(record.ends);
    if (const auto place = entry_places_.find(key); place != entry_places_.end()) {
        ConnectionEntry& entry = host->connections[place->second];
        entry.record = record;
        entry.seen = true;
    } else if (entry_places_.size() < kMaxConnections) {
        entry_places_[key] = host->connections.size();
        host->connections.push_back({.record = record});
    }
}

void CRealTimeConnectionsContainer::RemoveUnseen() {
    for (CConnectedHost& host : hosts_) {
        std::erase_if(host.connections, [](const ConnectionEntry& entry) { return !entry.seen; });
    }
    RebuildPlaces();
}

void CRealTimeConnectionsContainer::RebuildPlaces() {
    places_.clear();
    entry_places_.clear();
    for (size_t place = 0; const CConnectedHost& host : hosts_) {
        places_[host.address] = place++;
        for (size_t entry_place = 0; const ConnectionEntry& entry : host.connections) {
            entry_places_[KeyOf(entry.record.ends)] = entry_place++;
        }
    }
}

void CRealTimeConnectionsContainer::UpdateBandwidth(uint16_t max_bandwidth) {
    const Milliseconds now = clock_.Uptime();
    const LineMeter meter(now - last_refresh_.value_or(now), max_bandwidth);
    last_refresh_ = now;

    uint64_t moved_by_all = 0;
    for (CConnectedHost& host : hosts_) {
        uint64_t moved_by_host = 0;
        for (ConnectionEntry& entry : host.connections) {
            const uint32_t bytes = entry.record.bytes.sent + entry.record.bytes.received;
            const uint32_t moved = bytes - std::exchange(entry.bytes_at_refresh, bytes);
            meter.Read(moved, entry.bandwidth);
            moved_by_host += moved;
        }
        meter.Read(moved_by_host, host.bandwidth);
        moved_by_all += moved_by_host;
    }
    meter.Read(moved_by_all, bandwidth_);
}

}  // namespace quorvane::console
