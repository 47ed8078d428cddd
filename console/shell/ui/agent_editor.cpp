#include "console/shell/ui/agent_editor.h"

#include <fmt/printf.h>

#include "console/shell/address_objects.h"
#include "platform/address.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

constexpr int kMaxInternetAddress = 49;
constexpr size_t kShortestInternetAddress = 7;
constexpr int kNumberDigits = 5;
constexpr uint32_t kShortestPollingInterval = 5;
constexpr uint32_t kShortestReplyTimeout = 15;
constexpr uint32_t kLongestReplyTimeout = 120;

// Asks whether a doubtful value is meant, and returns to its field if it is not.
bool Confirm(QLineEdit* field, std::string question) {
    if (ShowMessage({std::move(question), MessageIcon::Warning, MessageButtons::YesNo}) == Answer::Yes) return true;
    field->setFocus();
    return false;
}

}  // namespace

AgentEditor::AgentEditor(CAgent& agent, QWidget* parent)
    : MachineEditor(agent, "Agent settings", "objects.md#agent-settings", parent), agent_(agent) {
    const AgentSettings& settings = agent.Settings();
    gui::Form* form = AddForm();
    AddNameField(*form);
    gui::TextField* address = AddMachineField(*form, {settings.address, settings.host_name});
    if (settings.address == 0) address->clear();
    internet_address_ = form->Add("Agent's IP address as seen &from\nthe Internet:",
                                  new gui::TextField(kMaxInternetAddress, settings.internet_address));
    vpn_id_ = form->Add("Agent's &VPN ID:", new gui::TextField(AgentSettings::kMaxVpnId, settings.vpn_id));
    AddLinkFields(settings);
    AddTimingFields(settings);
    AddNotesField();
}

void AgentEditor::AddLinkFields(const AgentSettings& settings) {
    gui::Form* form = AddGroup("Link");
    key_ = form->Add("Communication encryption &key:", new gui::PasswordField(AgentSettings::kKeySize));
    key_->SetValue(settings.key);

    controlling_ = new QRadioButton("Controlling");
    auto* observing = new QRadioButton("Observing");
    automatic_link_ = new QCheckBox("&Automatic link");
    form->addRow(gui::Row({controlling_, observing, gui::kStretch, automatic_link_}));
    controlling_->setChecked(agent_.GetAgentStatus() == AgentStatus::Controlling);
    observing->setChecked(agent_.GetAgentStatus() == AgentStatus::Observing);
    automatic_link_->setChecked(settings.automatic_link);
}

void AgentEditor::AddTimingFields(const AgentSettings& settings) {
    gui::Form* form = AddGroup("Polling");
    const auto number = [](uint16_t value) { return new gui::NumberField(kNumberDigits, value); };
    polling_interval_ = form->Add("&Polling interval:", number(settings.polling_interval), "secs");
    reply_timeout_ = form->Add("Agent &reply time-out:", number(settings.reply_timeout), "secs");
    log_entries_ = form->Add("Number of &log entries before reading:", number(settings.log_entries_before_reading));
    bandwidth_ = form->Add("&Maximal bandwidth:", number(settings.max_bandwidth), "Kbit / sec");
}

void AgentEditor::SetVpnIdOnly() {
    for (QGroupBox* group : findChildren<QGroupBox*>()) group->setEnabled(false);
    for (const QLabel* label : findChildren<QLabel*>())
        if (label->buddy()) label->buddy()->setEnabled(label->buddy() == vpn_id_);
    vpn_id_->setFocus();
}

bool AgentEditor::ReadDialogData() {
    const std::optional<Machine> machine = ReadMachine();
    if (!machine) return false;
    AgentSettings settings = CurrentSettings();
    if (!ReadTiming(settings) || !ReadKey(settings) || !ReadLogEntries(settings) || !ReadInternetAddress(settings))
        return false;
    settings.address = machine->address;
    settings.host_name = machine->host_name;
    settings.vpn_id = vpn_id_->Value();
    settings.status = controlling_->isChecked() ? AgentStatus::Controlling : AgentStatus::Observing;
    settings.automatic_link = automatic_link_->isChecked();
    agent_.Settings() = settings;
    return true;
}

// The agent's window goes on working behind this dialog, and what it has stored meanwhile must not be undone.
AgentSettings AgentEditor::CurrentSettings() const {
    return LoadObject<CAgent>(agent_.Store(), agent_.GetId()).value_or(agent_).Settings();
}

bool AgentEditor::ReadTiming(AgentSettings& settings) {
    return ReadNumber(polling_interval_, "Polling interval", kShortestPollingInterval, UINT16_MAX,
                      settings.polling_interval) &&
           ReadNumber(bandwidth_, "Max. bandwidth", 1, UINT16_MAX, settings.max_bandwidth) &&
           ReadNumber(reply_timeout_, "Agent reply time-out", kShortestReplyTimeout, kLongestReplyTimeout,
                      settings.reply_timeout);
}

bool AgentEditor::ReadKey(AgentSettings& settings) {
    // A log-in behind this dialog may have given the agent a new key, which is stored nowhere else.
    if (key_->isModified()) settings.key = key_->Value();
    return settings.key.size() == AgentSettings::kKeySize ||
           Confirm(key_, fmt::sprintf("The current control data encryption key is shorter \n"
                                      "than  %d  characters.  Are you sure you want to use it?",
                                      AgentSettings::kKeySize));
}

bool AgentEditor::ReadLogEntries(AgentSettings& settings) {
    if (!ReadNumber(log_entries_, "Number of log entries", 1, UINT16_MAX, settings.log_entries_before_reading))
        return false;
    return settings.log_entries_before_reading <= CAgent::kDefaultLogCapacity ||
           Confirm(log_entries_, fmt::sprintf("The current number of log entries before reading is \n"
                                              "greater than  %d.  Are you sure you want to use it?",
                                              CAgent::kDefaultLogCapacity));
}

bool AgentEditor::ReadInternetAddress(AgentSettings& settings) {
    settings.internet_address = internet_address_->Value();
    if (settings.internet_address.size() < kShortestInternetAddress)
        return gui::Refuse(internet_address_, "Invalid agent's IP address as seen from the Internet");
    const uint32_t address = ParseLenientAddress(settings.internet_address).value_or(kAnyAddress);
    if (address == kAnyAddress || address == kAllOnesAddress)
        return gui::Refuse(internet_address_, LoadErrorString(Result::InvalidAddress));
    return true;
}

}  // namespace quorvane::console
