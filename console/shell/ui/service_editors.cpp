#include "console/shell/ui/service_editors.h"

#include "console/shell/code_names.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

constexpr int kNumberDigits = 5;
constexpr size_t kMaxProtocolName = 7;
constexpr char kCaption[] = "Service";

// An empty field is port 0.
bool ReadPort(gui::NumberField* field, const char* what, uint16_t& port) {
    port = 0;
    return field->text().isEmpty() || ReadNumber(field, what, 0, UINT16_MAX, port);
}

}  // namespace

ServiceEditor::ServiceEditor(CService& service, QWidget* parent)
    : ObjectEditor(service, "Service", "objects.md#service", parent), service_(service) {
    gui::Form* form = AddForm();
    form->Add("Protocol:", gui::Label(gui::ToQString(GetProtocolName(service.GetProtocol()))));
    AddNameField(*form);
    destination_ = AddPortFields("Destination port", service.GetDestinationPorts(),
                                 gui::Button("&Resolve", this, &ServiceEditor::OnResolve));
    source_ = AddPortFields("Source port", service.GetSourcePorts(), gui::kStretch);
    Body().addStretch();
}

ServiceEditor::PortFields ServiceEditor::AddPortFields(const char* title, RulePorts ports, QWidget* extra) {
    const PortFields fields{title, new gui::NumberField(kNumberDigits, ports.low),
                            new gui::NumberField(kNumberDigits, ports.high)};
    for (const auto& [field, end] : {std::pair{fields.from, " from"}, {fields.to, " to"}}) {
        field->setObjectName(QString(title) + end);
        field->setAccessibleName(field->objectName());
    }
    AddGroup(title)->addRow(
        gui::Row({gui::Label("From"), fields.from, gui::Label("To"), fields.to, gui::kStretch, extra}));
    return fields;
}

bool ServiceEditor::ReadPorts(const PortFields& fields, RulePorts& ports) {
    return ReadPort(fields.from, fields.title, ports.low) && ReadPort(fields.to, fields.title, ports.high);
}

bool ServiceEditor::ReadDialogData() {
    RulePorts source;
    RulePorts destination;
    if (!ReadPorts(destination_, destination) || !ReadPorts(source_, source)) return false;
    service_.SetPorts(source, destination);
    return true;
}

void ServiceEditor::OnResolve() {
    lookup_.reset();
    uint16_t port = 0;
    if (!ReadPort(destination_.from, destination_.title, port)) return;
    const std::string name = LowerCase(NameField()->Value());
    const auto on_reply = [this](const std::optional<LookupEntry>& entry) { OnLookupReply(entry); };
    if (port != 0) {
        lookup_ = std::make_unique<CDBRequest>(CDBRequest::Kind::Service, port, on_reply);
    } else if (!name.empty()) {
        lookup_ = std::make_unique<CDBRequest>(CDBRequest::Kind::Service, name, on_reply);
    } else {
        gui::Refuse(NameField(), "Please specify the port number or name for this service.");
    }
}

void ServiceEditor::OnLookupReply(const std::optional<LookupEntry>& entry) {
    lookup_.reset();
    if (!entry)
        return ReportMessage(Report::Information, LookupErrorText(CDBRequest::Kind::Service, NameField()->Value()));
    if (!NameField()->isReadOnly()) NameField()->SetValue(entry->name);
    destination_.from->SetValue(entry->number);
}

ProtocolEditor::ProtocolEditor(CService& service, QWidget* parent)
    : ObjectEditor(service, "Protocol", "objects.md#protocol", parent),
      service_(service),
      protocol_(new gui::NumberField(kNumberDigits)) {
    gui::Form* form = AddForm();
    AddNameField(*form, "Protocol &Name:");
    QLabel* label = gui::Label("Protocol &ID:");
    label->setBuddy(protocol_);
    form->addRow(label,
                 gui::Row({protocol_, gui::kStretch, gui::Button("&Resolve", this, &ProtocolEditor::OnResolve)}));
    if (service.IsStored()) protocol_->SetValue(service.GetProtocol());
    Body().addStretch();
}

bool ProtocolEditor::ReadDialogData() {
    if (protocol_->text().isEmpty()) return gui::Refuse(protocol_, "Please specify the protocol ID", kCaption);
    if (service_.GetName().size() > kMaxProtocolName)
        return gui::Refuse(NameField(), "Maximum 7 characters in the object name.", kCaption);
    uint16_t protocol = 0;
    if (!ReadNumber(protocol_, "Protocol ID", 0, UINT8_MAX, protocol)) return false;
    service_.SetProtocol(protocol);
    return true;
}

void ProtocolEditor::OnResolve() {
    if (const std::optional<uint16_t> protocol = GuessProtocol(NameField()->Value())) {
        protocol_->SetValue(*protocol);
    } else {
        ShowWarning("Specified protocol has not been resolved.", kCaption);
    }
}

}  // namespace quorvane::console
