#include "console/agentlink/ui/login_windows.h"

#include <QCheckBox>

#include "console/shell/ui/frame/password_dialogs.h"
#include "platform/gui/text.h"

namespace quorvane::console {
namespace {

class CDefaultPasswordDlg : public gui::Dialog {
public:
    CDefaultPasswordDlg(const std::string& agent, QWidget* parent)
        : Dialog("Default password message", "agents.md#logging-in", parent, kOk) {
        AddBanner("warning",
                  QString("The  Agent  \" %1 \"  is currently using the default encryption key. The command  "
                          "\"Set Encryption Key\" with a new password is recommended.")
                      .arg(gui::ToQString(agent)));
        show_again_->setChecked(true);
        Body().addWidget(show_again_);
    }

    bool ShowAgain() const { return show_again_->isChecked(); }

private:
    QCheckBox* show_again_ = new QCheckBox(" &Show this message every time the connection established.");
};

}  // namespace

std::optional<std::string> LoginWindows::GetOrAskPassword() {
    CCommunWnd& main = main_;
    if (main.GetControllingPassword().empty())
        main.AskControllingPassword([this](QDialog& dialog) { open_ = &dialog; });
    if (main.GetControllingPassword().empty()) return std::nullopt;
    return main.GetControllingPassword();
}

std::optional<std::string> LoginWindows::AskForNewKey(const std::string& agent) {
    CChangeDefaultKeyDlg dialog(agent, &main_);
    open_ = &dialog;
    return dialog.Run() ? std::optional(dialog.NewKey()) : std::nullopt;
}

bool LoginWindows::WarnOfDefaultKey(const std::string& agent) {
    CDefaultPasswordDlg dialog(agent, &main_);
    open_ = &dialog;
    return !dialog.Run() || dialog.ShowAgain();
}

void LoginWindows::Dismiss() {
    if (open_) open_->done(QDialog::Rejected);
}

}  // namespace quorvane::console
