#include <QCheckBox>

#include "console/shell/ui/frame/password_dialogs.h"
#include "platform/keys.h"
#include "tests/support/console/console_fixture.h"

namespace quorvane::console {
namespace {

using namespace test;
using testing::ElementsAre;

class ShellDialogsTest : public ConsoleTest {
protected:
    ShellDialogsTest() { StartConsole(); }

    // Neither Escape nor the close box leaves it, and it offers no button that cannot be pressed.
    static void ExpectNoWayOut(QDialog& dialog) {
        Press(dialog, Qt::Key_Escape);
        dialog.close();
        EXPECT_TRUE(dialog.isVisible());
        for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
            EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        }
    }
};

TEST_F(ShellDialogsTest, PreferencesChangeOnlyOnOkAndAreSavedAtExit) {
    RunCommand("Preferences ...", [](QDialog& dialog) {
        const auto& dns = Find<QCheckBox>(dialog, "Keep DNS connections");
        Click(dialog, "Keep UDP connections");
        EXPECT_FALSE(dns.isEnabled());
        EXPECT_FALSE(dns.isChecked());
        Screenshot(dialog, "preferences");
        Click(dialog, "Keep UDP connections");
        EXPECT_TRUE(dns.isEnabled() && dns.isChecked());
        Click(dialog, "Keep UDP connections");
        Click(dialog, "Cancel");
    });
    EXPECT_EQ(TheConsole().settings.Get(), ConsoleSettings{});

    RunCommand("Preferences ...", [](QDialog& dialog) {
        for (const char* box : {"Show DNS connections", "Keep UDP connections", "OK"}) Click(dialog, box);
    });
    messages_.WillAnswer(Answer::No);
    Trigger(Frame(), "Exit");
    EXPECT_EQ(messages_.Take().size(), 1);
    EXPECT_TRUE(Frame().isVisible());
    EXPECT_EQ(Store().GetSetting("Setup_windows", "Domain_Connections"), std::nullopt);

    ExitConsole();
    StartConsole();
    EXPECT_EQ(TheConsole().settings.Get(),
              (ConsoleSettings{.show_dns = false, .keep_udp = false, .keep_dns = false, .keep_nbname = false}));
    EXPECT_EQ(Store().GetSetting("Setup_windows", "Domain_Connections"), "0");
    EXPECT_EQ(Store().GetSetting("Setup_windows", "Statistics_poolling_interval"), "600");
}

TEST_F(ShellDialogsTest, TheLockNeedsAPasswordAndCountsWrongOnes) {
    EXPECT_FALSE(test::Command(Frame(), "Lock").isEnabled());
    RunCommand("Change password", [](QDialog& dialog) {
        EXPECT_FALSE(Find(dialog, "Old password").isEnabled());
        Type(dialog, "New password", "s3cret");
        Type(dialog, "Confirm password", "s3cret\n");
    });

    RunCommand("Lock", [&](QDialog& lock) {
        ExpectNoWayOut(lock);
        for (const char* wrong : {"S3CRET", "s3cre"}) {
            Type(lock, "Password", wrong);
            ExpectRefusal(lock, "Invalid password.", "Password");
        }
        Screenshot(lock, "unlock");
        lock.showMinimized();
        EXPECT_TRUE(Frame().isMinimized());
        Type(lock, "Password", "s3cret\n");
        EXPECT_FALSE(lock.isVisible());
    });
    EXPECT_THAT(messages_.Take(), ElementsAre("2 invalid password(s) attempts."));
    EXPECT_FALSE(Frame().isMinimized());
}

TEST_F(ShellDialogsTest, AChangedPasswordIsCheckedAndThenAnnounced) {
    int announced = 0;
    QObject::connect(&Frame(), &CCommunWnd::ControllingPasswordChanged, [&] { ++announced; });
    DriveDialog([&] { Frame().AskControllingPassword(); },
                [&](QDialog& dialog) {
                    EXPECT_TRUE(Frame().IsAskingForPassword());
                    ExpectNoWayOut(dialog);
                    ExpectRefusal(dialog, "The controlling password must be 1-15 characters long.",
                                  "Controlling password");
                    Screenshot(dialog, "controlling_password");
                    Type(dialog, "Controlling password", "0123456789abcdefg\n");
                });
    EXPECT_EQ(Frame().GetControllingPassword(), "0123456789abcde");
    EXPECT_EQ(announced, 0);

    RunCommand("Change password", [&](QDialog& dialog) {
        ExpectRefusal(dialog, "Invalid password.", "Old password");
        Type(dialog, "Old password", "0123456789abcde");
        ExpectRefusal(dialog, "An empty password is not allowed.", "New password");
        Type(dialog, "New password", "next");
        ExpectRefusal(dialog, "Please verify confirm the new password. ", "New password");
        Screenshot(dialog, "change_password");
        Type(dialog, "Confirm password", "next\n");
    });
    EXPECT_EQ(Frame().GetControllingPassword(), "next");
    EXPECT_EQ(announced, 1);
}

TEST_F(ShellDialogsTest, TheDefaultKeyMustBeReplaced) {
    std::string problem;
    const std::pair<std::string, std::string> refused[] = {
        {"7 chars", "The current control data encryption key is shorter than  8 characters."},
        {LoadSharedKeys(problem).value().default_control_key,
         "The specified encryption key is still the default one. Please choose another one."},
        {"new key!", "Key verification failed. Please try again."},
    };
    CChangeDefaultKeyDlg dialog("gw", &Frame());
    Show(dialog);
    ExpectNoWayOut(dialog);
    for (const auto& [key, message] : refused) {
        Type(dialog, "New key", key.c_str());
        ExpectRefusal(dialog, message, "New key");
    }
    Screenshot(dialog, "default_key");
    Type(dialog, "Confirm key", "new key!\n");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.NewKey(), "new key!");
}

}  // namespace
}  // namespace quorvane::console
