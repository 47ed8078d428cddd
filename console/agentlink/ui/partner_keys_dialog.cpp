#include "console/agentlink/ui/partner_keys_dialog.h"

#include <QLabel>
#include <fmt/format.h>

#include "platform/address.h"
#include "platform/gui/row_grid.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

using gui::ToQString;

QString DigestText(const PublicKeyDigest& digest) {
    return ToQString(fmt::format("{:02X}", fmt::join(digest, " ")));
}

}  // namespace

PartnerKeysDialog::PartnerKeysDialog(const std::string& agent, const CryptProperties& keys, QWidget* parent)
    : Dialog("VPN partners for Agent -" + ToQString(agent), "agents.md#vpn-partners-of-an-agent", parent, kOk) {
    QLabel* own = gui::Label(keys.key_valid ? DigestText(keys.key_digest) : "Not present");
    AddForm()->Add("Own public key digest:", own)->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* partners = new gui::CellGrid({{"Agent", 16}, {"IP address", 16}, {"Public key digest", 48}});
    for (const VpnPartnerItem& partner : keys.partners) {
        partners->AppendRow({ToQString(partner.name), ToQString(hostadtoa(partner.address)),
                             partner.key_known ? DigestText(partner.key_digest) : "-"});
    }
    Body().addWidget(partners, 1);
    resize(sizeHint());
}

}  // namespace quorvane::console
