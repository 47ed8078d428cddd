#include <QListWidget>
#include <gmock/gmock.h>

#include "common/system_keys.h"
#include "setup/setupdll/setup_exports.h"
#include "setup/wizard/setup_dialogs.h"
#include "tests/support/gui/fixture.h"

namespace quorvane::test {
namespace {

using namespace std::string_view_literals;

TEST(SetupLibrary, InstallsTheServiceOnceAndRemovesIt) {
    char message[kSetupMessageSize] = {};
    EXPECT_EQ(CmdInstallService("/a folder/QUORVANE", message), 1);
    EXPECT_EQ(CmdInstallService("/a folder/QUORVANE", message), 0);
    EXPECT_THAT(message, testing::StartsWith("CreateService failed - "));
    EXPECT_EQ(CmdRemoveService(message), 1);
    EXPECT_STREQ(message, "Quorvane Agent removed.");
    EXPECT_EQ(CmdRemoveService(message), 0);
}

TEST(SetupLibrary, EditsMultiStringsWithinTheirBuffers) {
    char list[] = "a;bc\0xx;yz";
    ReplaceDelimiter(list, 7);
    EXPECT_EQ(std::string_view(list, 10), "a\0bc\0\0\0;yz"sv);
    char unended[] = "a;b;c";
    ReplaceDelimiter(unended, 3);
    EXPECT_EQ(std::string_view(unended, 5), "a\0b;c"sv);

    char output[] = "#####";
    EXPECT_EQ(FindDependOnService("None", "a\0", "b\0", output, 4), 0);
    EXPECT_EQ(FindDependOnService("Tcpip", "a\0", "b\0x \"Tcpip\" y\0", output, 4), 1);
    EXPECT_EQ(std::string_view(output, 5), "Tcp\0#"sv);
}

using SetupDialogs = GuiTest;

TEST_F(SetupDialogs, CancelAsksBeforeLeaving) {
    std::optional<std::string> chosen;
    const auto choose = [&] {
        chosen = setup::ChooseCard({{"eth0", "eth0   10.0.0.1"}, {"eth1", "eth1   192.0.2.1"}});
    };
    const auto cancel_and = [](QDialog& cards, const QString& button) {
        DriveDialog([&] { Click(cards, "Cancel"); },
                    [&](QDialog& question) {
                        Screenshot(question, "setup-exit");
                        Click(question, button);
                    });
    };
    DriveDialog(choose, [&](QDialog& cards) {
        cancel_and(cards, "Resume");
        ClickCell(Find<QListWidget>(cards), 1);
        Screenshot(cards, "setup-cards");
        Click(cards, "Next >");
    });
    EXPECT_EQ(chosen, "eth1");
    DriveDialog(choose, [&](QDialog& cards) { cancel_and(cards, "Exit Setup"); });
    EXPECT_EQ(chosen, std::nullopt);
}

TEST_F(SetupDialogs, ContinueLeavesOneDialUpAdapter) {
    ASSERT_TRUE(LinkageKey("RasArp").Set("Bind", MultiString{"one", "two"}));
    DriveDialog([] { EXPECT_TRUE(setup::SettleDialUpAdapters()); },
                [](QDialog& question) {
                    Screenshot(question, "setup-dial-up");
                    Click(question, "Continue");
                });
    EXPECT_EQ(LinkageKey("RasArp").GetMultiString("Bind"), MultiString{"one"});
    EXPECT_EQ(LinkageKey("RasArp").Child("Disabled").GetMultiString("Bind"), MultiString{"two"});
}

}  // namespace
}  // namespace quorvane::test
