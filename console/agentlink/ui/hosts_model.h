#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QIcon>

#include "console/agentlink/connections_container.h"
#include "console/shell/settings.h"
#include "platform/gui/icons.h"

namespace quorvane::console {

// One row for each host of a container. A cell is put into words only when it is shown.
class HostsModel : public QAbstractTableModel {
public:
    enum Column { kUser, kConnections, kReceived, kSent, kBandwidth, kServices, kColumns };
    static constexpr int kAddressRole = Qt::UserRole;
    static constexpr int kSortRole = Qt::UserRole + 1;

    HostsModel(const CRealTimeConnectionsContainer& hosts, const SharedSettings& settings);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int column, Qt::Orientation orientation, int role) const override;

private:
    void FillListCtrl();
    void RemoveDeletedHosts();
    void ShowName(uint32_t address);
    QString Text(const CConnectedHost& host, int column) const;

    const CRealTimeConnectionsContainer& hosts_;
    const SharedSettings& settings_;
    std::vector<uint32_t> rows_;  // the hosts' addresses
    const QIcon active_icon_ = gui::Icon("online");
    const QIcon idle_icon_ = gui::Icon("host");
};

}  // namespace quorvane::console
