#include "console/shell/ui/network_editors.h"

#include <QRadioButton>
#include <fmt/printf.h>

#include "platform/address.h"

namespace quorvane::console {
namespace {

// What an address field shows: a new object's fields start empty.
std::optional<uint32_t> StoredAddress(bool stored, uint32_t address) {
    return stored ? std::optional(address) : std::nullopt;
}

QWidget* LastOctet(const gui::AddressField* field) {
    return field->findChildren<QLineEdit*>().back();
}

bool ReadAddressFromControls(const gui::AddressField* field, uint32_t& address) {
    const std::optional<uint32_t> typed = field->Address();
    if (!typed) {
        ReportMessage(Report::LogWarning, LoadErrorString(Result::InvalidAddress));
        return gui::Refuse(LastOctet(field), LoadErrorString(Result::InvalidAddress));
    }
    address = *typed;
    return true;
}

}  // namespace

bool CheckGlobalNetwork(const CBaseObject& object, const GlobalNetwork& global, QWidget* field) {
    if (global.Contains(object.GetAddressRange())) return true;
    return gui::Refuse(field, fmt::sprintf("The object \"%s\" does not belong to the global network \"%s\"\n"
                                           "and therefore cannot be a global object.",
                                           object.GetName(), hostadtoa(global.address)));
}

RangeEditor::RangeEditor(CRange& range, QWidget* parent, GlobalNetwork global)
    : ObjectEditor(range, "Range", "objects.md#range", parent), range_(range), global_(global) {
    gui::Form* form = AddForm();
    AddNameField(*form);
    // A new range starts empty: a typed 10 after a shown 0 would be read as octal 010.
    const bool stored = range.IsStored();
    first_ =
        form->Add("&Start IP address:", new gui::AddressField(StoredAddress(stored, range.GetAddressRange().first)));
    last_ = form->Add("&End IP address:", new gui::AddressField(StoredAddress(stored, range.GetAddressRange().last)));
    AddNotesField();
}

bool RangeEditor::ReadDialogData() {
    AddressRange typed;
    if (!ReadAddressFromControls(first_, typed.first) || !ReadAddressFromControls(last_, typed.last)) return false;
    if (typed.first >= typed.last)
        return gui::Refuse(LastOctet(last_), R"(The "Start IP address" is greater or equal to the "End IP address".)");
    range_.SetAddressRange(typed);
    return CheckGlobalNetwork(range_, global_, first_);
}

NetworkEditor::NetworkEditor(CNetWork& network, QWidget* parent, GlobalNetwork global)
    : ObjectEditor(network, "Network", "objects.md#network", parent), network_(network), global_(global) {
    gui::Form* form = AddForm();
    AddNameField(*form);
    address_ = form->Add("IP &address:", new gui::AddressField);
    if (network.GetAddress() != 0) address_->SetAddress(network.GetAddress());
    // A forgotten mask is refused; as 0.0.0.0 it would make the network every address.
    mask_ = form->Add("&Mask:", new gui::AddressField(StoredAddress(network.IsStored(), network.GetMask())));

    auto* decimal = new QRadioButton("&Dec");
    auto* hexadecimal = new QRadioButton("He&x");
    decimal->setChecked(true);
    form->addRow("", gui::Row({decimal, hexadecimal, gui::kStretch}));
    connect(hexadecimal, &QRadioButton::toggled, this, [this](bool on) {
        mask_->SetRadix(on ? gui::AddressField::Radix::Hexadecimal : gui::AddressField::Radix::Decimal);
    });
    AddNotesField();
}

bool NetworkEditor::ReadDialogData() {
    uint32_t address = 0;
    if (!ReadAddressFromControls(address_, address)) return false;
    const std::optional<uint32_t> mask = mask_->Mask();
    if (!mask) {
        ReportMessage(Report::Information, LoadErrorString(Result::InvalidMask));
        mask_->setFocus();
        return false;
    }
    network_.SetNetwork(address, *mask);
    return CheckGlobalNetwork(network_, global_, address_);
}

}  // namespace quorvane::console
