#include "console/agentlink/ui/connections_model.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "console/agentlink/connection_text.h"
#include "platform/address.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr const char* kHeadings[] = {"Host", "Service", "Sent", "Received", "Elapsed time", "Bandwidth"};

}  // namespace

ConnectionsModel::ConnectionsModel(CRealTimeConnectionsContainer& hosts, uint32_t host, const SharedSettings& settings)
    : hosts_(hosts), host_(host), settings_(settings), rows_(ShownConnections()) {
    connect(&hosts, &CRealTimeConnectionsContainer::Refreshed, this, &ConnectionsModel::Refresh);
    connect(&hosts, &CRealTimeConnectionsContainer::NameResolved, this, &ConnectionsModel::OnNameResolved);
}

int ConnectionsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ConnectionsModel::data(const QModelIndex& index, int role) const {
    const ConnectionEntry& entry = rows_[index.row()];
    if (role == Qt::DisplayRole) return gui::ToQString(Text(entry, index.column()));
    if (role != Qt::DecorationRole || index.column() != kHost) return {};
    return has_sample_ && entry.bandwidth > 0 ? active_icon_ : idle_icon_;
}

QVariant ConnectionsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return kHeadings[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

std::vector<ConnectionEntry> ConnectionsModel::ShownConnections() const {
    const CConnectedHost* host = hosts_.FindHost(host_);
    if (!host) return {};
    std::vector<ConnectionEntry> shown = host->connections;
    const ConsoleSettings settings = settings_.Get();
    std::erase_if(shown, [&](const ConnectionEntry& entry) { return !IsShown(entry.record.ends, settings); });
    return shown;
}

// A selection goes with its connection and not with its row, or the wrong peer could be suspended.
void ConnectionsModel::Refresh() {
    emit layoutAboutToBeChanged();
    const std::vector<ConnectionEntry> before = std::exchange(rows_, ShownConnections());
    names_.clear();
    has_sample_ = true;
    for (const QModelIndex& held : persistentIndexList()) {
        changePersistentIndex(held, index(RowOf(KeyOf(before[held.row()].record.ends)), held.column()));
    }
    emit layoutChanged();
}

// Past the last row for a connection that has ended.
int ConnectionsModel::RowOf(const ConnectionKey& key) const {
    const auto key_of = [](const ConnectionEntry& entry) { return KeyOf(entry.record.ends); };
    return static_cast<int>(std::ranges::find(rows_, key, key_of) - rows_.begin());
}

void ConnectionsModel::OnNameResolved(uint32_t address) {
    if (names_.erase(address) != 0) emit dataChanged(index(0, kHost), index(rowCount() - 1, kHost));
}

std::string ConnectionsModel::Text(const ConnectionEntry& entry, int column) const {
    const ConnectionRecord& record = entry.record;
    switch (column) {
        case kHost: return PeerText(record.ends.address_b);
        case kService: return ServiceText(record.ends);
        case kSent: return std::to_string(record.bytes.sent);
        case kReceived: return std::to_string(record.bytes.received);
        case kElapsed: return ElapsedText(record.age);
        default: return has_sample_ ? PercentText(entry.bandwidth) : "Calculating";
    }
}

std::string ConnectionsModel::PeerText(uint32_t peer) const {
    std::string& name = names_[peer];
    if (name.empty()) name = hosts_.NetName(peer);
    const std::string address = hostadtoa(peer);
    return name == address ? address : fmt::format("{}({})", name, address);
}

}  // namespace quorvane::console
