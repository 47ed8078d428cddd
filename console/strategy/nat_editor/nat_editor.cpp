#include "console/strategy/nat_editor/nat_editor.h"

#include "console/strategy/ui/setting_fields.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr int kMinutesDigits = 5;

}  // namespace

NatEditor::NatEditor(CNATStrg& strategy, QWidget* parent)
    : StrategyEditor(strategy, "NAT Strategy", "nat.md#nat-strategy",
                     {"&Name:", "Au&thor:", "Creation date:", "Last update:", "{:%c}", CNATStrg::kMaxAuthor}, parent),
      strategy_(strategy),
      minutes_(new gui::NumberField(kMinutesDigits)) {
    AddMainSettings();
    Body().addWidget(sheet_, 1);
    for (const NatList list : kNatLists) {
        CNATPropertyPage* page = pages_.emplace_back(new CNATPropertyPage(strategy, list));
        sheet_->addTab(page, page->Title());
    }
    AddButton("&Save", this, &NatEditor::OnSave);
    AddButton("&Undo", this, &NatEditor::OnUndo);
    ShowDialogData();
    ResizeForGrid();
}

void NatEditor::AddMainSettings() {
    minutes_->setObjectName("Minutes");
    minutes_->setAccessibleName("Minutes");
    Body().addWidget(pass_);
    Body().addLayout(gui::Row({remove_after_, minutes_, gui::Label("minute(s)."), gui::kStretch}));
    EnableWith(remove_after_, minutes_);
}

void NatEditor::ShowDialogData() {
    NameField()->SetValue(strategy_.GetName());
    AuthorField()->SetValue(strategy_.GetAuthor());
    ShowDates();

    const NatMainSettings& settings = strategy_.GetMainSettings();
    pass_->setChecked(settings.pass_untranslated != 0);
    remove_after_->setChecked(settings.ageing != 0);
    minutes_->SetValue(settings.idle_minutes);
}

bool NatEditor::ReadDialogData() {
    const int minutes = minutes_->text().isEmpty() ? 0 : static_cast<int>(minutes_->Value().value_or(INT_MAX));
    if (const std::optional<Refusal> refusal = CNATStrg::CheckTimeout(minutes); refusal && remove_after_->isChecked())
        return gui::Refuse(minutes_, refusal->text);
    if (const std::optional<NatFault> fault = strategy_.CheckAssignments()) {
        CNATPropertyPage* page = pages_[static_cast<size_t>(fault->list)];
        sheet_->setCurrentWidget(page);
        page->SelectLine(static_cast<int>(fault->index));
        ShowError(fault->refusal.text);
        return false;
    }
    TakeDialogData(static_cast<uint16_t>(minutes));
    return true;
}

void NatEditor::TakeDialogData(uint16_t minutes) {
    strategy_.SetAuthor(AuthorField()->Value());
    NatMainSettings& settings = strategy_.GetMainSettings();
    settings.pass_untranslated = pass_->isChecked();
    settings.ageing = remove_after_->isChecked();
    if (settings.ageing) settings.idle_minutes = minutes;
}

void NatEditor::OnSave() {
    if (ApplyChanges()) ShowDialogData();
}

void NatEditor::OnUndo() {
    CNATStrg stored(strategy_.Store());
    if (!LoadForEditing(stored, strategy_.GetId())) return;
    strategy_ = std::move(stored);
    for (CNATPropertyPage* page : pages_) page->FillGrid();
    ShowDialogData();
}

}  // namespace quorvane::console
