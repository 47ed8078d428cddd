#pragma once

#include <QPointer>

#include "console/agentlink/login_dialogs.h"
#include "console/shell/ui/frame/main_frame.h"

class QDialog;

namespace quorvane::console {

// The questions of one agent's log-in, as dialogs over the main window.
class LoginWindows : public LoginDialogs {
public:
    explicit LoginWindows(CCommunWnd& main) : main_(main) {}

    bool IsAskingForPassword() const override { return main_.IsAskingForPassword(); }
    std::optional<std::string> GetOrAskPassword() override;
    void ForgetPassword() override { main_.SetControllingPassword({}); }
    std::optional<std::string> AskForNewKey(const std::string& agent) override;
    bool WarnOfDefaultKey(const std::string& agent) override;
    void Dismiss() override;

private:
    CCommunWnd& main_;
    QPointer<QDialog> open_;
};

}  // namespace quorvane::console
