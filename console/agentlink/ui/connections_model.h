#pragma once

#include <map>
#include <vector>

#include <QAbstractTableModel>
#include <QIcon>

#include "console/agentlink/connections_container.h"
#include "console/shell/settings.h"
#include "platform/gui/icons.h"

namespace quorvane::console {

// The shown connections of one host, as of the last poll. There can be tens of thousands, so a cell is put into
// words, and its peer's name looked up, only when it is shown.
class ConnectionsModel : public QAbstractTableModel {
public:
    ConnectionsModel(CRealTimeConnectionsContainer& hosts, uint32_t host, const SharedSettings& settings);

    const ConnectionEnds& EndsAt(int row) const { return rows_[row].record.ends; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    enum Column { kHost, kService, kSent, kReceived, kElapsed, kBandwidth, kColumns };

    std::vector<ConnectionEntry> ShownConnections() const;
    void Refresh();
    int RowOf(const ConnectionKey& key) const;
    void OnNameResolved(uint32_t address);
    std::string Text(const ConnectionEntry& entry, int column) const;
    std::string PeerText(uint32_t peer) const;

    CRealTimeConnectionsContainer& hosts_;
    const uint32_t host_;
    const SharedSettings& settings_;
    std::vector<ConnectionEntry> rows_;
    mutable std::map<uint32_t, std::string> names_;  // of the peers shown since the last poll
    bool has_sample_ = false;
    const QIcon active_icon_ = gui::Icon("online");
    const QIcon idle_icon_ = gui::Icon("host");
};

}  // namespace quorvane::console
