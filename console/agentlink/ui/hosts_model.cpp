#include "console/agentlink/ui/hosts_model.h"

#include "console/agentlink/connection_text.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

constexpr const char* kHeadings[] = {"User", "Connection(s)", "Received", "Sent", "Bandwidth", "Services"};

QVariant AlignmentOf(int column) {
    const bool is_text = column == HostsModel::kUser || column == HostsModel::kServices;
    return static_cast<int>(Qt::AlignVCenter | (is_text ? Qt::AlignLeft : Qt::AlignRight));
}

}  // namespace

void HostsModel::FillListCtrl(const CRealTimeConnectionsContainer& container, const ConsoleSettings& settings) {
    for (int row = rowCount() - 1; row >= 0; --row) {
        if (container.FindHost(rows_[row].address)) continue;
        beginRemoveRows({}, row, row);
        rows_.erase(rows_.begin() + row);
        endRemoveRows();
    }

    const std::vector<CConnectedHost>& hosts = container.Hosts();
    const int kept = rowCount();
    const int last = static_cast<int>(hosts.size()) - 1;
    for (int row = 0; row < kept; ++row) rows_[row] = RowOf(hosts[row], settings);
    if (kept > 0) emit dataChanged(index(0, 0), index(kept - 1, kColumns - 1));
    if (kept > last) return;

    beginInsertRows({}, kept, last);
    for (int row = kept; row <= last; ++row) rows_.push_back(RowOf(hosts[row], settings));
    endInsertRows();
}

int HostsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant HostsModel::data(const QModelIndex& index, int role) const {
    const Row& row = rows_[index.row()];
    switch (role) {
        case Qt::DisplayRole: return row.texts[index.column()];
        case Qt::DecorationRole:
            return index.column() == kUser ? QVariant(row.active ? active_icon_ : idle_icon_) : QVariant();
        // The icon views centre a name themselves.
        case Qt::TextAlignmentRole: return index.column() == kUser ? QVariant() : AlignmentOf(index.column());
        case kAddressRole: return row.address;
        case kSortRole: return row.sort_keys[index.column()];
        default: return {};
    }
}

QVariant HostsModel::headerData(int column, Qt::Orientation, int role) const {
    if (role == Qt::TextAlignmentRole) return AlignmentOf(column);
    return role == Qt::DisplayRole ? QString(kHeadings[column]) : QVariant();
}

HostsModel::Row HostsModel::RowOf(const CConnectedHost& host, const ConsoleSettings& settings) {
    const QString name = gui::ToQString(host.name);
    const qulonglong count = host.connections.size();
    const qulonglong received = host.Received();
    const qulonglong sent = host.Sent();
    return {.address = host.address,
            .active = count > 0,
            .texts = {name, QString::number(count), QString::number(received), QString::number(sent),
                      gui::ToQString(PercentText(host.bandwidth)), gui::ToQString(ServicesText(host, settings))},
            .sort_keys = {name, count, received, sent, host.bandwidth, 0}};
}

}  // namespace quorvane::console
