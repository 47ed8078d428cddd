#include "console/strategy/ui/vpn_dialogs.h"

#include <QHeaderView>

#include "console/shell/agent.h"
#include "console/shell/agent_keys.h"
#include "platform/address.h"
#include "platform/gui/row_grid.h"
#include "platform/gui/text.h"
#include "platform/text.h"

namespace quorvane::console {

VpnPartnersDialog::VpnPartnersDialog(CVPNPartners& partners, QWidget* parent)
    : Dialog(" VPN partner(s)", "strategies.md#vpn-partners", parent), partners_(partners) {
    auto* grid = new gui::CellGrid({{"Agent", 22}, {"IP Address", 17}, {"VPN ID", 19}});
    grid->verticalHeader()->hide();
    Body().addWidget(grid);
    for (const PartnerEntry& entry : partners.GetPartnerEntries()) {
        const bool known = entry.IsComplete();
        grid->AppendRow({gui::ToQString(entry.name), known ? gui::ToQString(hostadtoa(entry.address)) : "Unknown",
                         known ? gui::ToQString(entry.vpn_id) : "Unknown"});
        grid->SetGridCellIcon(grid->RowCount() - 1, 0, known ? "agent" : "warning");
    }
}

CAgentVPNIDDlg::CAgentVPNIDDlg(ObjectStore& store, ObjectId agent, QWidget* parent)
    : Dialog("Agent's VPN ID", {}, parent, kOk),
      store_(store),
      agent_(agent),
      vpn_id_(new gui::TextField(AgentSettings::kMaxVpnId)) {
    AddBanner("vpn", QString("The VPN ID has not been specified for the agent \"%1\". Please do that now.")
                         .arg(gui::ToQString(store.GetObjectName(agent))));
    AddForm()->Add("&VPN ID", vpn_id_);
}

bool CAgentVPNIDDlg::OnOK() {
    const std::string vpn_id(Trim(vpn_id_->Value()));
    if (vpn_id.empty()) return false;
    store_refused_ = WriteAgentEntity(store_, agent_, vpn_id) != Result::Ok;
    return !store_refused_;
}

}  // namespace quorvane::console
