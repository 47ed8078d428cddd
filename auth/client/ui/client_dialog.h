#pragma once

#include <filesystem>
#include <memory>

#include <QComboBox>

#include "auth/client/client_settings.h"
#include "auth/client/login_session.h"
#include "auth/client/ui/password_dialog.h"

namespace quorvane::auth {

constexpr const char* kClientCaption = " Authentication client";

// The authentication client's main window.
class ClientDialog : public gui::Dialog {
public:
    ClientDialog(LoginSession& session, std::filesystem::path password_library);

private:
    bool OnOK() override;
    bool OnCancel() override;
    void Request(AuthRequestKind kind);
    void Abort();
    void OnAgentAnswered();
    void OnChallenged(const AuthChallenge& challenge);
    void OnFinished(LoginSession::Outcome outcome);
    void ShowState(bool busy, const QString& status);
    void ShowHistory(const std::string& current);

    LoginSession& session_;
    std::filesystem::path password_library_;
    ClientSettings settings_;
    std::unique_ptr<PasswordDialog> password_dialog_;

    gui::TextField* user_;
    QComboBox* address_;
    QComboBox* method_;
    QLabel* status_;
    QPushButton* abort_;
};

}  // namespace quorvane::auth
