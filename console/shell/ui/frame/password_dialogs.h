#pragma once

#include <string>

#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"

namespace quorvane::console {

// A dialog that can only be left by OK: it ignores Escape and the close box.
class InsistentDialog : public gui::Dialog {
protected:
    using Dialog::Dialog;
    bool OnCancel() override { return false; }
};

// Asks for the controlling password when the console has none yet.
class CControllingPasswordDlg : public InsistentDialog {
public:
    explicit CControllingPasswordDlg(QWidget* parent);

    std::string Password() const { return password_->Value(); }

private:
    bool OnOK() override;

    gui::PasswordField* password_;
};

// Blocks the console until the controlling password is typed.
class CUnlockDlg : public InsistentDialog {
public:
    CUnlockDlg(std::string controlling_password, QWidget* parent);

private:
    bool OnOK() override;
    void changeEvent(QEvent* event) override;

    std::string expected_;
    gui::PasswordField* password_;
    unsigned wrong_attempts_ = 0;
};

class CChangePasswordDlg : public gui::Dialog {
public:
    CChangePasswordDlg(std::string current_password, QWidget* parent);

    std::string NewPassword() const { return new_->Value(); }

private:
    bool OnOK() override;

    std::string current_;
    gui::PasswordField* old_;
    gui::PasswordField* new_;
    gui::PasswordField* confirmation_;
};

// Insists on a key of its own for an agent that still has the default one.
class CChangeDefaultKeyDlg : public InsistentDialog {
public:
    CChangeDefaultKeyDlg(const std::string& agent_name, QWidget* parent);

    std::string NewKey() const { return key_->Value(); }

private:
    bool OnOK() override;

    gui::PasswordField* key_;
    gui::PasswordField* confirmation_;
};

}  // namespace quorvane::console
