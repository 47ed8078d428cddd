#pragma once

#include "console/strategy/filter.h"
#include "console/strategy/ui/agent_access.h"
#include "console/strategy/ui/rule_panel.h"
#include "console/strategy/ui/strategy_editor.h"

namespace quorvane::console {

// The "Firewall strategy" window.
class FilterEditor : public StrategyEditor {
public:
    enum class Mode {
        Ordinary,      // OK offers to install the strategy
        WizardReview,  // OK saves and closes; the wizard installs
    };

    FilterEditor(CFilter& strategy, QWidget* parent, AgentAccess agents, Mode mode = Mode::Ordinary);

private:
    void AddRules();
    void WriteDialogData();
    bool ReadDialogData() override;

    bool OnSave();
    void OnUndo();
    void OnProperties();
    void OnPrint();
    void OnVpnPartners();
    bool CheckPartners();
    bool OnOK() override;
    bool OnCancel() override;
    void DropUnsavedCompanions();

    CFilter& strategy_;
    const AgentAccess agents_;
    const Mode mode_;

    bool saved_ = true;
    // The companions that the strategy had when it was opened or last saved.
    ObjectId kept_properties_ = strategy_.GetPropertiesId();
    ObjectId kept_partners_ = strategy_.GetPartnersId();

    RulePanel* rules_ = nullptr;
    QPushButton* partners_button_ = nullptr;
};

// Edits the stored strategy `id`, or a new one for kNoObject. Gives its id if it is stored by the end, however the
// window was closed.
ObjectId EditStrategy(ObjectStore& store, ObjectId id, const AgentAccess& agents, QWidget* parent);

}  // namespace quorvane::console
