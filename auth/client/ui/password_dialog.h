#pragma once

#include <filesystem>
#include <optional>

#include "auth/password/password.h"
#include "platform/gui/dialog.h"
#include "platform/gui/fields.h"
#include "protocol/auth_messages.h"

namespace quorvane::auth {

// Shows the agent's challenge, and turns the user's secret phrase into the one-time password.
class PasswordDialog : public gui::Dialog {
public:
    PasswordDialog(AuthChallenge challenge, std::filesystem::path library, QWidget* parent);

    // After OK.
    const Md5Digest& Password() const { return password_; }

private:
    bool LoadPasswordDll();
    bool OnOK() override;

    AuthChallenge challenge_;
    std::filesystem::path library_path_;
    std::optional<SharedLibrary> library_;
    PasswordGenerator* generate_ = nullptr;
    gui::PasswordField* phrase_;
    Md5Digest password_{};
};

}  // namespace quorvane::auth
