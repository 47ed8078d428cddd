#include "console/agentlink/ui/host_dialogs.h"

#include <QLabel>

#include "console/shell/messages.h"
#include "platform/address.h"
#include "platform/gui/text.h"
#include "platform/text.h"

namespace quorvane::console {
namespace {

constexpr int kMaxLogicalName = 19;
constexpr int kMaxHostText = 49;
constexpr int kMinuteDigits = 5;
constexpr uint16_t kUsualMinutes = 10;

}  // namespace

CHostEditorDlg::CHostEditorDlg(uint32_t address, const HostNames& names, QWidget* parent)
    : Dialog("Host editor", "agents.md#host-editor", parent) {
    gui::Form* form = AddForm();
    form->Add("IP address:", gui::Label(gui::ToQString(hostadtoa(address))));
    form->Add("IP name:", gui::Label(gui::ToQString(names.ip_name)));
    logical_name_ = form->Add("&Logical name:", new gui::TextField(kMaxLogicalName, names.log_on_name));
}

CNewUserDlg::CNewUserDlg(CRealTimeConnectionsContainer& hosts, QWidget* parent)
    : Dialog("New user", "agents.md#new-user", parent), hosts_(&hosts) {
    gui::Form* form = AddForm();
    address_ = form->Add("IP &address or name:", new gui::TextField(kMaxHostText));
    logical_name_ = form->Add("&Logical name:", new gui::TextField(kMaxLogicalName));
    waiting_ = form->Add(gui::Label());
}

bool CNewUserDlg::OnOK() {
    const std::string text(Trim(address_->Value()));
    const std::optional<uint32_t> address = ParseLenientAddress(text);
    if (address || text.empty()) return Note(address);

    SetWaiting(true);
    lookup_ = std::make_unique<CDBRequest>(CDBRequest::Kind::Host, text,
                                           [this](const std::optional<LookupEntry>& entry) { OnLookupReply(entry); });
    return false;
}

void CNewUserDlg::SetWaiting(bool waiting) {
    waiting_->setText(waiting ? "Please wait while resolving IP address..." : "");
    OkButton()->setEnabled(!waiting);
    address_->setReadOnly(waiting);
}

void CNewUserDlg::OnLookupReply(const std::optional<LookupEntry>& entry) {
    SetWaiting(false);
    if (Note(entry ? std::optional(entry->number) : std::nullopt)) done(Accepted);
}

bool CNewUserDlg::Note(std::optional<uint32_t> address) {
    if (!address) return gui::Refuse(address_, "Please specify an IP address of the user computer.");
    if (!hosts_ || hosts_->NoteHost(*address, logical_name_->Value())) return true;
    return gui::Refuse(address_, "Object already exists in the database.");
}

SuspendDialog::SuspendDialog(const QString& title, const QString& question, QWidget* parent)
    : Dialog(title, "agents.md#suspending-a-user-or-a-connection", parent),
      minutes_(AddForm()->Add(question, new gui::NumberField(kMinuteDigits, kUsualMinutes), "minute(s)?")) {}

uint16_t SuspendDialog::GetMinutes() const {
    return static_cast<uint16_t>(minutes_->Value().value_or(0));
}

// A larger number would reach the agent as some smaller one.
bool SuspendDialog::OnOK() {
    if (minutes_->Value().value_or(0) <= UINT16_MAX) return true;
    return gui::Refuse(minutes_, OutOfRangeText("Minutes", 0, UINT16_MAX));
}

}  // namespace quorvane::console
