#include "console/strategy/ui/filter_editor.h"

#include <algorithm>

#include <fmt/format.h>

#include "console/shell/ui/object_editor.h"
#include "console/strategy/print/strategy_printout.h"
#include "console/strategy/ui/install_dialog.h"
#include "console/strategy/ui/properties_dialog.h"
#include "console/strategy/ui/vpn_dialogs.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr const char* kCaption = "Firewall strategies";
constexpr int kRulesStretch = 100;  // all spare height goes to the grid

}  // namespace

FilterEditor::FilterEditor(CFilter& strategy, QWidget* parent, AgentAccess agents, Mode mode)
    : StrategyEditor(
          strategy, "Firewall strategy", "strategies.md#firewall-strategy",
          {"&Name", "Author", "Creation date", "Last update", "{:Date: %d/%m/%y; Time: %H:%M:%S}", CFilter::kMaxAuthor},
          parent),
      strategy_(strategy),
      agents_(std::move(agents)),
      mode_(mode) {
    AddRules();
    AddNotesField("Notes");
    AddButton("&Properties", this, &FilterEditor::OnProperties);
    partners_button_ = AddButton(" VPN Partner's", this, &FilterEditor::OnVpnPartners);
    AddButton("P&rint", this, &FilterEditor::OnPrint);
    WriteDialogData();
    if (strategy.IsStored()) rules_->setFocus();
    ResizeForGrid();

    const auto edited = [this] {
        saved_ = false;
        WriteDialogData();
    };
    connect(rules_, &RulePanel::Edited, this, edited);
    connect(NameField(), &QLineEdit::textEdited, this, edited);
    connect(AuthorField(), &QLineEdit::textEdited, this, edited);
    connect(NotesField(), &QPlainTextEdit::textChanged, this, edited);
}

void FilterEditor::AddRules() {
    QLayout* saving = gui::Row(
        {gui::Button("&Save", this, &FilterEditor::OnSave), gui::Button("Un&do", this, &FilterEditor::OnUndo)});
    rules_ = new RulePanel(strategy_, agents_, saving);
    QLabel* label = gui::Label("Ru&les");
    label->setBuddy(rules_->focusProxy());
    QVBoxLayout* column = gui::Column({label});
    column->addWidget(rules_, 1);
    Body().addLayout(column, kRulesStretch);
}

void FilterEditor::WriteDialogData() {
    ShowDates();
    partners_button_->setEnabled(strategy_.FindFirstEncryptRule() != nullptr);
}

bool FilterEditor::ReadDialogData() {
    strategy_.SetAuthor(AuthorField()->Value());
    return true;
}

bool FilterEditor::OnSave() {
    if (!ApplyChanges()) return false;
    saved_ = true;
    kept_properties_ = strategy_.GetPropertiesId();
    kept_partners_ = strategy_.GetPartnersId();
    WriteDialogData();
    return true;
}

void FilterEditor::OnUndo() {
    CFilter stored(strategy_.Store());
    if (!LoadForEditing(stored, strategy_.GetId())) return;
    rules_->FillRuleGrid(std::move(stored.Rules()));
    saved_ = false;
    WriteDialogData();
}

void FilterEditor::OnProperties() {
    ObjectStore& store = strategy_.Store();
    const ObjectId named = strategy_.GetPropertiesId();
    const ObjectId stored = store.GetObjectType(named) == ObjectType::Properties ? named : kNoObject;
    const ObjectId edited = RunObjectEditor<PropertiesDialog>(CFilterProperties(store), stored, this);
    if (edited == kNoObject || edited == named) return;
    strategy_.SetPropertiesId(edited);
    saved_ = false;
}

// The title bears the name and the author as they stand on the screen, saved or not.
void FilterEditor::OnPrint() {
    CFilter shown = strategy_;
    shown.SetName(NameField()->Value());
    shown.SetAuthor(AuthorField()->Value());
    PrintStrategy(shown, this);
}

void FilterEditor::OnVpnPartners() {
    // Partners that cannot be read are kept as they are, not replaced by a new list.
    const ObjectId stored = strategy_.GetPartnersId();
    CVPNPartners loaded(strategy_.Store());
    if (strategy_.Store().GetObjectType(stored) == ObjectType::VpnPartners && !LoadForEditing(loaded, stored)) return;
    CVPNPartners partners = CurrentPartners(strategy_.Store(), stored);
    if (VpnPartnersDialog(partners, this).Run()) strategy_.SetPartnersId(partners.GetId());
}

// No agent could be sent a list of partners in which one has no address.
bool FilterEditor::CheckPartners() {
    if (!strategy_.FindFirstEncryptRule()) return true;
    const std::vector<PartnerEntry> partners = CurrentPartners(strategy_.Store(), kNoObject).GetPartnerEntries();
    const auto incomplete = std::ranges::find(partners, false, &PartnerEntry::IsComplete);
    if (incomplete == partners.end()) return true;
    ShowError(fmt::format("Syntax error in an encryption rile  {}", incomplete - partners.begin() + 1), kCaption);
    return false;
}

bool FilterEditor::OnOK() {
    if (!CheckPartners() || !OnSave()) return false;
    if (mode_ == Mode::WizardReview) return true;
    if (!AskYesNo(fmt::format("Would you like to install {} strategy into agent ?", strategy_.GetName()), kCaption))
        return true;
    return CStrategyInstallDlg::Offer(strategy_, agents_.list, this);
}

bool FilterEditor::OnCancel() {
    const MessageBox question{.text = "Are you sure you want to exit without saving?",
                              .icon = MessageIcon::Question,
                              .buttons = MessageButtons::YesNo,
                              .default_declines = true};
    if (!saved_ && ShowMessage(question) != Answer::Yes) return false;
    DropUnsavedCompanions();
    return true;
}

// Their dialogs have stored them, but no stored strategy names them, and no list shows them.
void FilterEditor::DropUnsavedCompanions() {
    ObjectStore& store = strategy_.Store();
    if (strategy_.GetPropertiesId() != kept_properties_)
        RemoveCompanion(store, strategy_.GetPropertiesId(), ObjectType::Properties);
    if (strategy_.GetPartnersId() != kept_partners_)
        RemoveCompanion(store, strategy_.GetPartnersId(), ObjectType::VpnPartners);
    strategy_.SetPropertiesId(kept_properties_);
    strategy_.SetPartnersId(kept_partners_);
}

ObjectId EditStrategy(ObjectStore& store, ObjectId id, const AgentAccess& agents, QWidget* parent) {
    CFilter strategy(store);
    if (!LoadForEditing(strategy, id)) return kNoObject;
    FilterEditor(strategy, parent, agents).Run();
    return strategy.GetId();
}

}  // namespace quorvane::console
