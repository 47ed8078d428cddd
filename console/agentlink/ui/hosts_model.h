#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QIcon>

#include "console/agentlink/connections_container.h"
#include "console/shell/settings.h"
#include "platform/gui/icons.h"

namespace quorvane::console {

// One row for each host of a container, as it was at the last fill.
class HostsModel : public QAbstractTableModel {
public:
    enum Column { kUser, kConnections, kReceived, kSent, kBandwidth, kServices, kColumns };
    static constexpr int kAddressRole = Qt::UserRole;
    static constexpr int kSortRole = Qt::UserRole + 1;

    // Rows that stay keep their place, and so their selection.
    void FillListCtrl(const CRealTimeConnectionsContainer& hosts, const ConsoleSettings& settings);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int column, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        uint32_t address;
        bool active;
        QStringList texts;
        QVariantList sort_keys;
    };

    static Row RowOf(const CConnectedHost& host, const ConsoleSettings& settings);

    std::vector<Row> rows_;
    const QIcon active_icon_ = gui::Icon("online");
    const QIcon idle_icon_ = gui::Icon("host");
};

}  // namespace quorvane::console
