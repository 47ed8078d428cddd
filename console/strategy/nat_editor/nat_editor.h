#pragma once

#include <vector>

#include <QCheckBox>
#include <QTabWidget>

#include "console/strategy/nat_editor/assignment_page.h"
#include "console/strategy/ui/strategy_editor.h"

namespace quorvane::console {

// The "NAT Strategy" dialog: the main settings over the three pages of assignments.
class NatEditor : public StrategyEditor {
public:
    NatEditor(CNATStrg& strategy, QWidget* parent);

private:
    void AddMainSettings();
    void ShowDialogData();
    bool ReadDialogData() override;
    void TakeDialogData(uint16_t minutes);
    void OnSave();
    void OnUndo();

    CNATStrg& strategy_;
    QCheckBox* pass_ = new QCheckBox("&Allows all non-assigned traffic to pass");
    QCheckBox* remove_after_ = new QCheckBox("&Remove an assignment from the translation table after");
    gui::NumberField* minutes_;
    QTabWidget* sheet_ = new QTabWidget;
    std::vector<CNATPropertyPage*> pages_;  // in the order of NatList
};

}  // namespace quorvane::console
