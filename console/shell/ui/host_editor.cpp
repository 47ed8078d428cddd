#include "console/shell/ui/host_editor.h"

#include <QKeyEvent>

#include "console/shell/ui/network_editors.h"
#include "platform/address.h"

namespace quorvane::console {

HostEditor::HostEditor(CHost& host, QWidget* parent, GlobalNetwork global)
    : MachineEditor(host, "Host", "objects.md#host", parent), host_(host), global_(global) {
    gui::Form* form = AddForm();
    AddNameField(*form);
    address_ = AddMachineField(*form, {host.GetAddress(), host.GetHostName()});
    // A forgotten address is then refused, where "0.0.0.0" would be stored as typed.
    if (!host.IsStored()) address_->clear();
    traffic_ = AddGroup("Traffic control")->Add(new TrafficControlBox(host.GetTrafficControl()));
    AddNotesField();
}

bool HostEditor::ReadDialogData() {
    TrafficControl traffic = host_.GetTrafficControl();
    if (!traffic_->ReadTrafficSettings(traffic)) return false;
    const std::optional<Machine> machine = ReadHostAddress();
    if (!machine) return false;
    host_.SetTrafficControl(traffic);
    host_.SetAddress(machine->address, machine->host_name);
    return CheckGlobalNetwork(host_, global_, address_);
}

// No machine has these two addresses, but a rule may well name them.
std::optional<MachineEditor::Machine> HostEditor::ReadHostAddress() {
    for (const uint32_t special : {kAnyAddress, kAllOnesAddress})
        if (address_->Value() == hostadtoa(special)) return Machine{special};
    return ReadMachine();
}

// A Delete that no text field takes moves on, as Tab does.
void HostEditor::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        focusNextChild();
    } else {
        MachineEditor::keyPressEvent(event);
    }
}

}  // namespace quorvane::console
