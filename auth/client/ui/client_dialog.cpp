#include "auth/client/ui/client_dialog.h"

#include <cerrno>

#include "platform/gui/application.h"
#include "platform/gui/text.h"
#include "platform/messages/message_box.h"
#include "platform/text.h"

namespace quorvane::auth {
namespace {

using Outcome = LoginSession::Outcome;

constexpr const char* kReady = "Ready";
constexpr const char* kLooking = "Looking for server....";
constexpr int kLongestHostName = 255;

std::string CannotOpenSettings() {
    return "Warning.Can't open file " + ClientSettingsFile().string();
}

ClientSettings StoredSettings() {
    const std::optional<ClientSettings> settings = LoadClientSettings();
    if (!settings) ShowWarning(CannotOpenSettings(), kClientCaption);
    return settings.value_or(ClientSettings());
}

}  // namespace

ClientDialog::ClientDialog(LoginSession& session, std::filesystem::path password_library)
    : Dialog(" Authentication client ", "authentication.md#authentication-client", nullptr),
      session_(session),
      password_library_(std::move(password_library)),
      settings_(StoredSettings()) {
    setWindowFlags(Qt::Window);  // unlike a dialog, it can be minimized
    AddBanner("authenticate", "Log in to the gateway to open the connections that you are entitled to.");
    gui::Form* form = AddForm();
    user_ = form->Add("User &name", new gui::TextField(kUserNameSize - 1, settings_.user));
    address_ = form->Add("Accessed &IP address", new QComboBox);
    address_->setLineEdit(new gui::TextField(kLongestHostName));
    address_->setInsertPolicy(QComboBox::NoInsert);
    address_->setCompleter(nullptr);
    ShowHistory(settings_.last_address);
    method_ = form->Add("Authentication &method", new QComboBox);
    method_->addItem("One-time password");
    status_ = form->Add(gui::Label());
    status_->setObjectName("Status");
    status_->setFrameShape(QFrame::StyledPanel);

    OkButton()->setText("&Login");
    CancelButton()->setText("&Cancel");
    AddButton("A&bout client.", this, [] { ShowInformation("Authontication client version 2.0", kClientCaption); });
    AddButton("L&ogout", this, [this] { Request(AuthRequestKind::Logout); });
    abort_ = AddButton("&Abort", this, &ClientDialog::Abort);
    ShowState(false, kReady);

    connect(&session_, &LoginSession::AgentAnswered, this, &ClientDialog::OnAgentAnswered);
    connect(&session_, &LoginSession::Connected, this,
            [this](uint32_t agent) { ShowState(true, gui::ToQString("Connected to server " + hostadtoa(agent))); });
    connect(&session_, &LoginSession::Challenged, this, &ClientDialog::OnChallenged);
    connect(&session_, &LoginSession::Finished, this, &ClientDialog::OnFinished);
}

bool ClientDialog::OnOK() {
    Request(AuthRequestKind::Login);
    return false;
}

bool ClientDialog::OnCancel() {
    session_.AbortLogin();
    settings_.user = user_->Value();
    settings_.method = gui::ToLatin1(method_->currentText());
    settings_.last_address = gui::ToLatin1(address_->currentText());
    if (!SaveClientSettings(settings_)) {
        const std::string reason = ErrorText(errno);
        ShowWarning(CannotOpenSettings() + "\n" + reason, kClientCaption);
    }
    return true;
}

void ClientDialog::Request(AuthRequestKind kind) {
    Abort();
    const std::string address = gui::ToLatin1(address_->currentText().trimmed());
    if (address.empty()) {
        gui::Refuse(address_, "Please specify the accessed IP address");
    } else if (user_->Value().empty()) {
        gui::Refuse(user_, "Please specify the user name");
    } else {
        settings_.Remember(address);
        ShowHistory(address);
        ShowState(true, kLooking);
        session_.SendLoginRequest(address, user_->Value(), kind);
    }
}

void ClientDialog::Abort() {
    session_.AbortLogin();
    ShowState(false, kReady);
}

void ClientDialog::OnAgentAnswered() {
    if (isMinimized()) gui::BringToFront(*this);
    ShowState(true, kLooking);
}

void ClientDialog::OnChallenged(const AuthChallenge& challenge) {
    password_dialog_ = std::make_unique<PasswordDialog>(challenge, password_library_, this);
    connect(password_dialog_.get(), &QDialog::accepted, this,
            [this] { session_.SendOtpAnswer(password_dialog_->Password()); });
    connect(password_dialog_.get(), &QDialog::rejected, this, &ClientDialog::Abort);
    password_dialog_->open();
}

void ClientDialog::OnFinished(Outcome outcome) {
    if (password_dialog_) password_dialog_->hide();  // the agent may have given up waiting for the phrase
    ShowState(false, outcome == Outcome::NoResponse ? "There is no response from server" : kReady);
    switch (outcome) {
        case Outcome::Granted:
            ShowInformation("Access granted", kClientCaption);
            // An invitation may have come in while the message was open.
            if (!abort_->isEnabled()) showMinimized();
            break;
        case Outcome::Denied: ShowError("Access denied", "Authentication client"); break;
        case Outcome::LoggedOut: ShowInformation("You have logged out !"); break;
        case Outcome::LogoutFailed: ShowMessage({.text = "Logout sent  failed"}); break;
        case Outcome::UnknownHost: ShowMessage({.text = "Can not to found host"}); break;
        case Outcome::SendFailed:
            ShowMessage({.text = std::to_string(session_.SendError()) + "\n" + ErrorText(session_.SendError())});
            break;
        case Outcome::NoResponse:
        case Outcome::Abandoned: break;
    }
}

void ClientDialog::ShowState(bool busy, const QString& status) {
    OkButton()->setEnabled(!busy);
    CancelButton()->setEnabled(!busy);
    abort_->setEnabled(busy);
    status_->setText(status);
}

void ClientDialog::ShowHistory(const std::string& current) {
    address_->clear();
    for (const std::string& address : settings_.addresses) address_->addItem(gui::ToQString(address));
    address_->setCurrentText(gui::ToQString(current));
}

}  // namespace quorvane::auth
