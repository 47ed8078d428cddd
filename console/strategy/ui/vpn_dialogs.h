#pragma once

#include "console/strategy/vpn_partners.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

// Shows the partners of a strategy. OK stores them.
class VpnPartnersDialog : public gui::Dialog {
public:
    VpnPartnersDialog(CVPNPartners& partners, QWidget* parent);

private:
    bool OnOK() override { return partners_.ApplyChanges() == Result::Ok; }

    CVPNPartners& partners_;
};

// Insists on the VPN ID of an agent that is about to receive encryption rules, and stores it. It can be left without
// one only once the store has refused it.
class CAgentVPNIDDlg : public gui::Dialog {
public:
    CAgentVPNIDDlg(ObjectStore& store, ObjectId agent, QWidget* parent);

private:
    bool OnOK() override;
    bool OnCancel() override { return store_refused_; }

    ObjectStore& store_;
    ObjectId agent_;
    gui::TextField* vpn_id_;
    bool store_refused_ = false;
};

}  // namespace quorvane::console
