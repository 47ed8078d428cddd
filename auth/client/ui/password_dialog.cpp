#include "auth/client/ui/password_dialog.h"

#include <QTimer>

#include "platform/gui/text.h"
#include "platform/messages/message_box.h"

namespace quorvane::auth {
namespace {

constexpr int kLongestPhrase = 64;

}  // namespace

PasswordDialog::PasswordDialog(AuthChallenge challenge, std::filesystem::path library, QWidget* parent)
    : Dialog("One-time password", "authentication.md#one-time-password", parent),
      challenge_(std::move(challenge)),
      library_path_(std::move(library)) {
    gui::Form* form = AddForm();
    form->Add("User challenge", gui::Label(gui::ToQString(challenge_.text)));
    form->Add("Password sequence number", gui::Label(QString::number(challenge_.sequence)));
    phrase_ = form->Add("Your secret &phrase", new gui::PasswordField(kLongestPhrase));
    OkButton()->setText("Send");
    QTimer::singleShot(0, this, &PasswordDialog::LoadPasswordDll);  // any complaint belongs over the open window
}

bool PasswordDialog::LoadPasswordDll() {
    if (generate_ != nullptr) return true;
    library_ = SharedLibrary::Load(library_path_);
    if (library_) generate_ = library_->Find<PasswordGenerator>("GenerateMD5Password");
    if (generate_ != nullptr) return true;
    ShowError("File " + library_path_.string() + " not exist.\nInitialization failed.");
    return false;
}

bool PasswordDialog::OnOK() {
    if (!LoadPasswordDll()) return false;
    password_ = PasswordAt(*generate_, challenge_.text, phrase_->Value(), challenge_.sequence);
    phrase_->clear();
    return true;
}

}  // namespace quorvane::auth
