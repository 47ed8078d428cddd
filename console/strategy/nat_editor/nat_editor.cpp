#include "console/strategy/nat_editor/nat_editor.h"

#include <QDateTime>

#include "console/strategy/ui/setting_fields.h"
#include "console/strategy/ui/strategy_name.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr int kMinutesDigits = 5;

QString DateText(uint32_t time) {
    return QDateTime::fromSecsSinceEpoch(time).toString("ddd MMM dd hh:mm:ss yyyy");
}

}  // namespace

NatEditor::NatEditor(CNATStrg& strategy, QWidget* parent)
    : ObjectEditor(strategy, "NAT Strategy", "nat.md#nat-strategy", parent),
      strategy_(strategy),
      minutes_(new gui::NumberField(kMinutesDigits)) {
    AddHeading();
    AddMainSettings();
    Body().addWidget(sheet_, 1);
    for (const NatList list : kNatLists) {
        CNATPropertyPage* page = pages_.emplace_back(new CNATPropertyPage(strategy, list));
        sheet_->addTab(page, page->Title());
    }
    AddButton("&Save", this, &NatEditor::OnSave);
    AddButton("&Undo", this, &NatEditor::OnUndo);
    ShowDialogData();
    resize(sizeHint());  // Qt would hold a new window to two thirds of the screen
}

void NatEditor::AddHeading() {
    auto* row = new QHBoxLayout;
    Body().addLayout(row);
    auto* names = new gui::Form;
    auto* dates = new gui::Form;
    row->addLayout(names);
    row->addStretch();
    row->addLayout(dates);
    LimitStrategyName(*AddNameField(*names));
    names->Add("Au&thor:", author_);
    dates->Add("Creation date:", created_);
    dates->Add("Last update:", updated_);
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
    author_->SetValue(strategy_.GetAuthor());
    created_->setText(DateText(strategy_.GetCreationDate()));
    updated_->setText(DateText(strategy_.GetUpdateDate()));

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
    strategy_.SetAuthor(author_->Value());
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
