#include "console/shell/ui/machine_editor.h"

namespace quorvane::console {
namespace {

constexpr int kMaxHostText = 49;
constexpr size_t kShownNameLength = 19;

}  // namespace

gui::TextField* MachineEditor::AddMachineField(gui::Form& form, const Machine& machine) {
    machine_ = machine;
    field_ = form.Add("Host address or &IP name:",
                      new gui::TextField(kMaxHostText, FormatAddressWithName(machine.address, machine.host_name)));
    connect(field_, &QLineEdit::textEdited, this, &MachineEditor::EndLookup);
    return field_;
}

std::optional<MachineEditor::Machine> MachineEditor::ReadMachine() {
    const auto on_reply = [this](const std::optional<LookupEntry>& entry) { OnLookupReply(entry); };
    switch (ParseHostAddress(field_->Value(), machine_.address, lookup_, on_reply)) {
        case HostText::NewAddress: machine_.host_name.clear(); return machine_;
        case HostText::SameAddress: return machine_;
        case HostText::LookingUp: OkButton()->setEnabled(false); break;
        case HostText::Empty: gui::Refuse(field_, LoadErrorString(Result::InvalidAddress)); break;
    }
    return std::nullopt;
}

void MachineEditor::OnLookupReply(const std::optional<LookupEntry>& entry) {
    EndLookup();
    if (!entry) {
        gui::Refuse(field_, LookupErrorText(CDBRequest::Kind::Host, NameField()->Value().substr(0, kShownNameLength)));
        return;
    }
    machine_ = {entry->number, entry->name};
    field_->SetValue(FormatAddressWithName(machine_.address, machine_.host_name));
    accept();
}

void MachineEditor::EndLookup() {
    lookup_.reset();
    OkButton()->setEnabled(true);
}

bool MachineEditor::OnCancel() {
    EndLookup();
    return true;
}

}  // namespace quorvane::console
