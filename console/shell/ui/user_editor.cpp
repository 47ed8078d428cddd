#include "console/shell/ui/user_editor.h"

#include <QComboBox>

namespace quorvane::console {
namespace {

constexpr int kCountDigits = 5;

bool RefuseUser(QWidget* field, std::string message) {
    return gui::Refuse(field, std::move(message), "Quorvane Manager");
}

}  // namespace

UserEditor::UserEditor(CUser& user, QWidget* parent)
    : ObjectEditor(user, "User", "objects.md#user", parent), user_(user) {
    const UserCredentials& credentials = user.GetCredentials();
    gui::Form* form = AddForm();
    AddNameField(*form, "User &name:");
    form->Add("&Authentication method:", new QComboBox)->addItem("One-time password.");
    challenge_ = form->Add("User cha&llenge:", new gui::TextField(CUser::kMaxChallenge, credentials.challenge));
    phrase_ = form->Add("User &secret phrase:", new gui::PasswordField(CUser::kMaxPhrase));
    verification_ = form->Add("&Verify secret phrase:", new gui::PasswordField(CUser::kMaxPhrase));
    count_ =
        form->Add("Number of &passwords to generate:", new gui::NumberField(kCountDigits, credentials.password_count));
    Body().addStretch();
}

bool UserEditor::ReadDialogData() {
    if (challenge_->Value().empty()) return RefuseUser(challenge_, "Enter the user challenge");
    if (phrase_->Value().empty()) return RefuseUser(phrase_, "Enter the secret phrase");
    if (phrase_->Value() != verification_->Value()) return RefuseUser(phrase_, "Please verify the new password.");
    const std::optional<uint32_t> count = count_->Value(1, CUser::kMaxPasswords);
    if (!count) return RefuseUser(count_, "Please enter a value in range of 1 through 10000.");
    user_.GeneratePasswords(challenge_->Value(), phrase_->Value(), *count);
    return true;
}

}  // namespace quorvane::console
