#include "console/shell/ui/frame/password_dialogs.h"

#include <QEvent>
#include <fmt/format.h>

#include "console/shell/agent.h"
#include "console/shell/ui/frame/about.h"
#include "platform/gui/text.h"
#include "platform/keys.h"
#include "platform/messages/message_box.h"

namespace quorvane::console {
namespace {

using gui::PasswordField;
using gui::Refuse;

constexpr int kLongestPassword = 15;
constexpr char kInvalidPassword[] = "Invalid password.";

}  // namespace

// The console needs the password to command its agents, so only OK leaves: a Cancel could never be pressed.
CControllingPasswordDlg::CControllingPasswordDlg(QWidget* parent)
    : InsistentDialog(kConsoleName, "console.md#controlling-password", parent, kOk) {
    AddBanner("key",
              "The Manager pretends to be a controlling one for at least one of the agents. "
              "A correct controlling password  must be specified.");
    password_ = AddForm()->Add("Controlling password:", new PasswordField(kLongestPassword));
}

bool CControllingPasswordDlg::OnOK() {
    return !Password().empty() || Refuse(password_, "The controlling password must be 1-15 characters long.");
}

CUnlockDlg::CUnlockDlg(std::string controlling_password, QWidget* parent)
    : InsistentDialog("Unlock", {}, parent, kOk), expected_(std::move(controlling_password)) {
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    AddBanner("lock", "The Manager is locked.\n Enter a password to unlock it.");
    password_ = AddForm()->Add("&Password:", new PasswordField(kLongestPassword));
}

bool CUnlockDlg::OnOK() {
    if (password_->Value() != expected_) {
        ++wrong_attempts_;
        return Refuse(password_, kInvalidPassword);
    }
    if (wrong_attempts_ != 0) ShowInformation(fmt::format("{} invalid password(s) attempts.", wrong_attempts_));
    parentWidget()->setWindowState(parentWidget()->windowState() & ~Qt::WindowMinimized);
    return true;
}

// The locked console's own title bar is out of reach, so this one minimizes it.
void CUnlockDlg::changeEvent(QEvent* event) {
    InsistentDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized()) parentWidget()->showMinimized();
}

CChangePasswordDlg::CChangePasswordDlg(std::string current_password, QWidget* parent)
    : Dialog("Change controlling password", "console.md#change-controlling-password", parent),
      current_(std::move(current_password)) {
    gui::Form* form = AddForm();
    old_ = form->Add("&Old password:", new PasswordField(kLongestPassword));
    new_ = form->Add("&New password:", new PasswordField(kLongestPassword));
    confirmation_ = form->Add("&Confirm password:", new PasswordField(kLongestPassword));
    form->SetRowEnabled(old_, !current_.empty());
}

bool CChangePasswordDlg::OnOK() {
    if (old_->Value() != current_) return Refuse(old_, kInvalidPassword);
    if (NewPassword().empty()) return Refuse(new_, "An empty password is not allowed.");
    if (confirmation_->Value() != NewPassword()) return Refuse(new_, "Please verify confirm the new password. ");
    return true;
}

CChangeDefaultKeyDlg::CChangeDefaultKeyDlg(const std::string& agent_name, QWidget* parent)
    : InsistentDialog("Change default encryption key", "console.md#change-default-encryption-key", parent, kOk) {
    AddBanner("encryption", QString("The agent %1 uses the default encryption key for communication with the Manager. "
                                    "Please choose another key that will be used to communicate with this agent.")
                                .arg(gui::ToQString(agent_name)));
    gui::Form* form = AddForm();
    key_ = form->Add("&New key:", new PasswordField(AgentSettings::kKeySize));
    confirmation_ = form->Add("&Confirm key:", new PasswordField(AgentSettings::kKeySize));
}

bool CChangeDefaultKeyDlg::OnOK() {
    if (NewKey().size() != AgentSettings::kKeySize)
        return Refuse(key_, "The current control data encryption key is shorter than  8 characters.");
    std::string unreadable;
    if (const auto shared = LoadSharedKeys(unreadable); shared && NewKey() == shared->default_control_key)
        return Refuse(key_, "The specified encryption key is still the default one. Please choose another one.");
    if (confirmation_->Value() != NewKey()) return Refuse(key_, "Key verification failed. Please try again.");
    return true;
}

}  // namespace quorvane::console
