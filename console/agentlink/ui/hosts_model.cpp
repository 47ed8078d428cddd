#include "console/agentlink/ui/hosts_model.h"

#include <algorithm>

#include "console/agentlink/connection_text.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr const char* kHeadings[] = {"User", "Connection(s)", "Received", "Sent", "Bandwidth", "Services"};

QVariant SortKey(const CConnectedHost& host, int column) {
    switch (column) {
        case HostsModel::kUser: return gui::ToQString(host.name);
        case HostsModel::kConnections: return qulonglong{host.connections.size()};
        case HostsModel::kReceived: return qulonglong{host.Received()};
        case HostsModel::kSent: return qulonglong{host.Sent()};
        case HostsModel::kBandwidth: return host.bandwidth;
        default: return 0;
    }
}

}  // namespace

HostsModel::HostsModel(const CRealTimeConnectionsContainer& hosts, const SharedSettings& settings)
    : hosts_(hosts), settings_(settings) {
    connect(&hosts, &CRealTimeConnectionsContainer::Changed, this, &HostsModel::FillListCtrl);
    connect(&hosts, &CRealTimeConnectionsContainer::NameResolved, this, &HostsModel::ShowName);
    connect(&settings, &SharedSettings::Changed, this, &HostsModel::FillListCtrl);
    FillListCtrl();
}

int HostsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant HostsModel::data(const QModelIndex& index, int role) const {
    const CConnectedHost* host = hosts_.FindHost(rows_[index.row()]);
    if (!host) return {};  // its row is about to go
    switch (role) {
        case Qt::DisplayRole: return Text(*host, index.column());
        case Qt::DecorationRole:
            if (index.column() != kUser) return {};
            return host->connections.empty() ? idle_icon_ : active_icon_;
        case kAddressRole: return host->address;
        case kSortRole: return SortKey(*host, index.column());
        default: return {};
    }
}

QVariant HostsModel::headerData(int column, Qt::Orientation, int role) const {
    return role == Qt::DisplayRole ? QString(kHeadings[column]) : QVariant();
}

// Rows that stay keep their place, and so their selection.
void HostsModel::FillListCtrl() {
    RemoveDeletedHosts();
    const int kept = rowCount();
    if (kept > 0) emit dataChanged(index(0, 0), index(kept - 1, kColumns - 1));

    const std::vector<CConnectedHost>& hosts = hosts_.Hosts();
    const int last = static_cast<int>(hosts.size()) - 1;
    if (kept > last) return;
    beginInsertRows({}, kept, last);
    for (int row = kept; row <= last; ++row) rows_.push_back(hosts[row].address);
    endInsertRows();
}

// Neighbours go in one step, as each step costs the views a pass over all rows.
void HostsModel::RemoveDeletedHosts() {
    for (int last = rowCount() - 1; last >= 0; --last) {
        int first = last + 1;
        while (first > 0 && !hosts_.FindHost(rows_[first - 1])) --first;
        if (first > last) continue;
        beginRemoveRows({}, first, last);
        rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
        endRemoveRows();
        last = first;
    }
}

void HostsModel::ShowName(uint32_t address) {
    const QModelIndex name = index(static_cast<int>(std::ranges::find(rows_, address) - rows_.begin()), kUser);
    if (name.isValid()) emit dataChanged(name, name);
}

QString HostsModel::Text(const CConnectedHost& host, int column) const {
    if (column == kBandwidth) return gui::ToQString(PercentText(host.bandwidth));
    if (column == kServices) return gui::ToQString(ServicesText(host, settings_.Get()));
    return SortKey(host, column).toString();
}

}  // namespace quorvane::console
