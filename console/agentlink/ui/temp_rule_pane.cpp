#include "console/agentlink/ui/temp_rule_pane.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <fmt/format.h>

#include "console/shell/messages.h"
#include "console/shell/ui/net_objects_dialog.h"
#include "console/shell/ui/service_list_dialog.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr int kLifetimeDigits = 5;
constexpr uint32_t kUsualLifetime = 60;

std::string AddressText(uint32_t address, const std::string& name) {
    return address != 0 && name.empty() ? hostadtoa(address) : name;
}

std::nullopt_t Refused(QWidget* field, std::string message) {
    gui::Refuse(field, std::move(message));
    return std::nullopt;
}

}  // namespace

CTempRulePane::CTempRulePane(const AgentSession& session, CommandPreset preset)
    : CCommandPane(session, "Temporary rule"), preset_(std::move(preset)) {
    auto* form = new gui::Form(this);
    AddChoice(*form, "Source", source_, AddressText(preset_.source, preset_.source_name));
    AddChoice(*form, "Destination", destination_, AddressText(preset_.destination, preset_.destination_name));
    AddChoice(*form, "Service", service_, preset_.service);
    AddActions(*form);
    lifetime_ = form->Add("Life&time:", new gui::NumberField(kLifetimeDigits, kUsualLifetime), "minutes");
}

CCommandPane::Sender CTempRulePane::Execute() {
    const std::optional<TempRuleRecord> rule = ReadRule();
    if (!rule) return {};
    if (!AskYesNo(fmt::format("Are you sure you want to install temporary rule into agent \"{}\"?", agent_name_))) {
        return {};
    }
    return [rule](AgentSession& session, CommandDone done) { session.Run(BuildTempRuleMsg(*rule), std::move(done)); };
}

void CTempRulePane::AddChoice(gui::Form& form, const QString& name, Choice& choice, const std::string& preset_text) {
    choice.text = new QLineEdit(gui::ToQString(preset_text));
    choice.text->setReadOnly(true);
    QPushButton* choose = gui::Button(". . .", this, [this, &choice] { OpenChooser(choice); });
    choose->setObjectName("Choose " + name);
    QLabel* label = gui::Label(name + ":");
    label->setBuddy(choice.text);
    form.addRow(label, gui::Row({choice.text, choose}));
}

void CTempRulePane::OpenChooser(Choice& choice) {
    CObjectListDlg* chooser = nullptr;
    if (&choice == &service_) {
        chooser = new CServiceListDlg(store_, this, kPickerButtons);
    } else {
        chooser = new CNetObjectsDlg(store_, this, kAllNetObjects, kPickerButtons);
    }
    chooser->List().Select(choice.object);
    chooser->OpenAsPicker(this, [this, &choice](ObjectId picked) {
        choice.object = picked;
        choice.text->setText(gui::ToQString(store_.GetObjectName(picked)));
    });
}

void CTempRulePane::AddActions(gui::Form& form) {
    const auto action = [this](QAbstractButton* button, uint16_t bit) {
        return actions_.emplace_back(button, bit).first;
    };
    form.addRow("Action:", gui::Row({action(new QRadioButton("&Pass"), kActionPass),
                                     action(new QRadioButton("&Reject"), kActionReject),
                                     action(new QRadioButton("&Ignore"), kActionIgnore), gui::kStretch}));
    form.addRow("Notification:", gui::Row({action(new QCheckBox("Al&ert"), kActionAlert),
                                           action(new QCheckBox("&Log"), kActionLog), gui::kStretch}));
    actions_.front().first->setChecked(true);
}

std::optional<TempRuleRecord> CTempRulePane::ReadRule() {
    const std::optional<uint32_t> minutes = lifetime_->Value(1, TempRuleRecord::kMaxMinutes);
    if (!minutes) return Refused(lifetime_, OutOfRangeText("Rule's lifetime", 1, TempRuleRecord::kMaxMinutes));
    const auto source = TempRuleAddresses(store_, source_.object, preset_.source);
    if (!source) return Refused(source_.text, "Incorrect source object");
    const auto destination = TempRuleAddresses(store_, destination_.object, preset_.destination);
    if (!destination) return Refused(destination_.text, "Incorrect destination object");
    const auto service = TempRuleService(store_, service_.object, preset_);
    if (!service) return Refused(service_.text, "Incorrect service object");

    uint16_t action = 0;
    for (const auto& [button, bit] : actions_) {
        if (button->isChecked()) action |= bit;
    }
    return TempRuleRecord{*source, *destination, *service, action, static_cast<uint16_t>(*minutes)};
}

}  // namespace quorvane::console
